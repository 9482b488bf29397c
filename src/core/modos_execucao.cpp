#include "modos_execucao.h"

#include "core/nomes.h"

namespace fiscora {

ModosExecucao modosDaLinhaDeComando(std::string_view linha) {
    // Only ASCII letters change: accented folder names pass through untouched.
    const std::string maiusculas = fiscora::maiusculas(linha);
    const auto contem = [&maiusculas](std::string_view trecho) {
        return maiusculas.find(trecho) != std::string::npos;
    };

    // Deliberately a test over the whole line, not over the program name or
    // separate arguments: a folder named like the task program selects the
    // task mode too, and the installed scheduled tasks rely on exactly this.
    ModosExecucao modos;
    modos.ProcManifesto = contem("FISCORATA");
    modos.ExeParametro = contem("FISCORAP");
    modos.ProcTarefa = contem("/TAREFA");
    modos.RecXML = contem("/RECUPERAR");
    modos.ProcAuto = contem("/AUTOMATICO");
    modos.NProcAuto = contem("/NAOAUTOMATICO");
    if (modos.ProcTarefa) {
        modos.ProcManifesto = true;
    }
    return modos;
}

std::string linhaDeComando(int argc, const char* const* argv) {
    std::string linha;
    if (argv == nullptr) {
        return linha;
    }
    for (int i = 0; i < argc; ++i) {
        if (argv[i] == nullptr) {
            break;
        }
        if (i > 0) {
            linha += ' ';
        }
        linha += argv[i];
    }
    return linha;
}

}  // namespace fiscora
