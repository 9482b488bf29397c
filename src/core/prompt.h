#pragma once
// How operations talk to the person at the program, or stand in for them.
// The desktop shows boxes; the console and unattended implementations never
// block and answer with the reply the operation names for unattended runs.

#include <optional>
#include <string>
#include <string_view>

namespace fiscora {

class Prompt {
public:
    enum class Resposta { Sim, Nao, Cancelar };

    Prompt() = default;
    Prompt(const Prompt&) = delete;
    Prompt& operator=(const Prompt&) = delete;
    virtual ~Prompt() = default;

    virtual void erro(std::string_view texto, std::string_view titulo = "Erro") = 0;
    virtual void informacao(std::string_view texto, std::string_view titulo = "Informação") = 0;
    // Yes/no question; `semPessoa` is the answer when nobody can be asked.
    virtual bool confirma(std::string_view texto, bool semPessoa) = 0;
    // Yes/no/cancel question; `semPessoa` as above.
    virtual Resposta escolhe(std::string_view texto, Resposta semPessoa) = 0;
    // Text input; nullopt when cancelled or when nobody can be asked.
    virtual std::optional<std::string> pedeTexto(std::string_view titulo, std::string_view rotulo,
                                                 std::string_view inicial) = 0;
};

}  // namespace fiscora
