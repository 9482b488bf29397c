#include "prompt_console.h"

#include <ostream>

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

}  // namespace

PromptConsole::PromptConsole(std::ostream& erros, std::ostream& informacoes)
    : erros_(erros), informacoes_(informacoes) {}

// The title adds nothing on a console line; the texts already say what happened.
void PromptConsole::erro(std::string_view texto, std::string_view /*titulo*/) {
    erros_ << texto << '\n' << std::flush;
}

void PromptConsole::informacao(std::string_view texto, std::string_view /*titulo*/) {
    informacoes_ << texto << '\n';
}

// The question and the reply taken are both written so that a log of the run
// shows which way each decision went.
bool PromptConsole::confirma(std::string_view texto, bool semPessoa) {
    informacoes_ << texto << "\n[resposta automática: " << (semPessoa ? "Sim" : "Não") << "]\n";
    return semPessoa;
}

Prompt::Resposta PromptConsole::escolhe(std::string_view texto, Resposta semPessoa) {
    informacoes_ << texto << "\n[resposta automática: " << nomeDaResposta(semPessoa) << "]\n";
    return semPessoa;
}

std::optional<std::string> PromptConsole::pedeTexto(std::string_view titulo,
                                                    std::string_view rotulo,
                                                    std::string_view /*inicial*/) {
    informacoes_ << titulo << ": " << rotulo << "\n[resposta automática: cancelado]\n";
    return std::nullopt;
}

}  // namespace fiscora
