#include "prompt_console.h"

#include <ostream>
#include <string>

namespace fiscora {

namespace {

const char* nomeDaResposta(Prompt::Resposta resposta) {
    switch (resposta) {
        case Prompt::Resposta::Sim:
            return "Sim";
        case Prompt::Resposta::Nao:
            return "Não";
        case Prompt::Resposta::Cancelar:
            return "Cancelar";
    }
    return "?";
}

// The system's texts break lines the Windows way, and some with a bare
// "\r", which on a console would send the cursor back over the line just
// written: each break becomes one "\n".
std::string linhas(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\r') {
            saida += '\n';
            if (i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        } else {
            saida += texto[i];
        }
    }
    return saida;
}

}  // namespace

PromptConsole::PromptConsole(std::ostream& erros, std::ostream& informacoes)
    : erros_(erros), informacoes_(informacoes) {}

// The title adds nothing on a console line; the texts already say what happened.
void PromptConsole::erro(std::string_view texto, std::string_view /*titulo*/) {
    erros_ << linhas(texto) << '\n' << std::flush;
}

void PromptConsole::informacao(std::string_view texto, std::string_view /*titulo*/) {
    informacoes_ << linhas(texto) << '\n';
}

// The question and the reply taken are both written so that a log of the run
// shows which way each decision went.
bool PromptConsole::confirma(std::string_view texto, bool semPessoa) {
    informacoes_ << linhas(texto) << "\n[resposta automática: " << (semPessoa ? "Sim" : "Não")
                 << "]\n";
    return semPessoa;
}

Prompt::Resposta PromptConsole::escolhe(std::string_view texto, Resposta semPessoa) {
    informacoes_ << linhas(texto) << "\n[resposta automática: " << nomeDaResposta(semPessoa)
                 << "]\n";
    return semPessoa;
}

std::optional<std::string> PromptConsole::pedeTexto(std::string_view titulo,
                                                    std::string_view rotulo,
                                                    std::string_view /*inicial*/) {
    informacoes_ << linhas(titulo) << ": " << linhas(rotulo)
                 << "\n[resposta automática: cancelado]\n";
    return std::nullopt;
}

}  // namespace fiscora
