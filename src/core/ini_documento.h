#pragma once
// An INI file held in memory with the semantics of the Windows profile
// functions that wrote the original files: sections and keys are found
// without regard to case, the first of duplicate sections or keys wins,
// values are trimmed of surrounding blanks, a written key replaces the value
// in place or is appended to its section, and a written section that does
// not exist yet is appended to the end of the file. Lines that are not keys
// (comments, blanks) are kept as they are.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fiscora {

class IniDocumento {
public:
    // A missing file reads as an empty document. Other read errors throw
    // std::runtime_error naming the file.
    static IniDocumento carrega(const std::filesystem::path& arquivo);
    static IniDocumento deTexto(std::string_view texto);

    std::optional<std::string> le(std::string_view secao, std::string_view chave) const;
    bool existe(std::string_view secao, std::string_view chave) const;
    bool existeSecao(std::string_view secao) const;
    // The keys of a section in file order (empty when the section is missing).
    std::vector<std::string> chaves(std::string_view secao) const;

    // Values cannot hold line breaks or NUL: they throw std::invalid_argument.
    void grava(std::string_view secao, std::string_view chave, std::string_view valor);
    void apagaChave(std::string_view secao, std::string_view chave);
    void apagaSecao(std::string_view secao);

    std::string texto() const;
    // Writes the whole file atomically (a temporary file beside it, then a
    // rename) and readable by its owner only: it holds encoded passwords.
    void salva(const std::filesystem::path& arquivo) const;

private:
    struct Linha {
        std::string chave;  // empty for lines that are not keys
        std::string valor;
        std::string bruta;  // the line as read, for lines that are not keys
    };
    struct Secao {
        std::string nome;
        std::vector<Linha> linhas;
    };

    Secao* acha(std::string_view secao);
    const Secao* acha(std::string_view secao) const;

    std::vector<std::string> preambulo_;  // lines before the first section
    std::vector<Secao> secoes_;
};

}  // namespace fiscora
