#pragma once
// Prompt for runs without a display: boxes become lines on the console and
// every question is answered at once with the unattended reply.

#include <iosfwd>

#include "core/prompt.h"

namespace fiscora {

class PromptConsole final : public Prompt {
public:
    PromptConsole(std::ostream& erros, std::ostream& informacoes);

    void erro(std::string_view texto, std::string_view titulo = "Erro") override;
    void informacao(std::string_view texto, std::string_view titulo = "Informação") override;
    bool confirma(std::string_view texto, bool semPessoa) override;
    Resposta escolhe(std::string_view texto, Resposta semPessoa) override;
    std::optional<std::string> pedeTexto(std::string_view titulo, std::string_view rotulo,
                                         std::string_view inicial) override;

private:
    std::ostream& erros_;
    std::ostream& informacoes_;
};

}  // namespace fiscora
