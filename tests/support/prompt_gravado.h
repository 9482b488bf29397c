#pragma once
// A Prompt that answers as an unattended run would and remembers every error
// box (text and title) for the test to look at.

#include <optional>
#include <string>
#include <vector>

#include "core/prompt.h"

namespace fiscora::teste {

class PromptGravado final : public Prompt {
public:
    std::vector<std::string> erros;
    std::vector<std::string> titulos;

    void erro(std::string_view texto, std::string_view titulo) override {
        erros.emplace_back(texto);
        titulos.emplace_back(titulo);
    }
    void informacao(std::string_view, std::string_view) override {}
    bool confirma(std::string_view, bool semPessoa) override { return semPessoa; }
    Resposta escolhe(std::string_view, Resposta semPessoa) override { return semPessoa; }
    std::optional<std::string> pedeTexto(std::string_view, std::string_view,
                                         std::string_view) override {
        return std::nullopt;
    }
};

}  // namespace fiscora::teste
