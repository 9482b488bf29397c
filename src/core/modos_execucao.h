#pragma once
// Run modes: the same programs change behaviour by the name under which they
// were started and by a few switches, found by plain substring tests over the
// whole upper-cased command line.

#include <string>
#include <string_view>

namespace fiscora {

struct ModosExecucao {
    bool ProcManifesto = false;  // started as FiscoraTA (or with /TAREFA)
    bool ExeParametro = false;   // the parameters program
    bool ProcAuto = false;       // /AUTOMATICO
    bool NProcAuto = false;      // /NAOAUTOMATICO
    bool ProcTarefa = false;     // /TAREFA: one-shot manifest task
    bool RecXML = false;         // /RECUPERAR

    bool operator==(const ModosExecucao&) const = default;
};

ModosExecucao modosDaLinhaDeComando(std::string_view linhaDeComando);

// The command line as the user typed it: argv[0] and every argument joined by blanks.
std::string linhaDeComando(int argc, const char* const* argv);

}  // namespace fiscora
