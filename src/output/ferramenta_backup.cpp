/*
 * Names the backup program of each database engine and finds an executable copy of it. It looks in
 * the program's folder first, then in the absolute folders of a PATH-style text, and the first hit
 * wins. The two-argument localizaFerramenta reads this process's PATH and passes it on to the
 * three-argument one.
 */
#include "output/ferramenta_backup.h"

#include <unistd.h>

#include <cstdlib>

namespace fiscora {
namespace {

bool executavel(const std::filesystem::path& p) {
    std::error_code erro;
    // access checks execute permission for the process's real user and group; a folder or a
    // missing file fails is_regular_file first.
    return std::filesystem::is_regular_file(p, erro) && ::access(p.c_str(), X_OK) == 0;
}

}  // namespace

std::string_view nomeFerramenta(TipoBanco tipo) {
    switch (tipo) {
        case TipoBanco::Firebird:
            return "gbak";
        case TipoBanco::SqlServer:
            return "osql";
        case TipoBanco::Oracle:
            return "exp";
    }
    // Reached only with a value outside the three enumerators, which then gets gbak.
    return "gbak";
}

std::optional<std::filesystem::path> localizaFerramenta(std::string_view nome,
                                                        const std::filesystem::path& pastaPrograma,
                                                        std::string_view path) {
    // A name holding '/' could reach outside the searched folders, so it is refused along with the
    // empty name.
    if (nome.empty() || nome.find('/') != std::string_view::npos) return std::nullopt;
    if (!pastaPrograma.empty() && executavel(pastaPrograma / nome)) return pastaPrograma / nome;
    while (!path.empty()) {
        const auto fim = path.find(':');
        const std::string_view pasta = path.substr(0, fim);
        // An empty entry means the current folder; a tool found there by
        // chance is not one to hand the database password to.
        if (!pasta.empty() && pasta.front() == '/') {
            const std::filesystem::path candidato = std::filesystem::path(pasta) / nome;
            if (executavel(candidato)) return candidato;
        }
        if (fim == std::string_view::npos) break;
        path.remove_prefix(fim + 1);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> localizaFerramenta(
    std::string_view nome, const std::filesystem::path& pastaPrograma) {
    const char* path = std::getenv("PATH");
    return localizaFerramenta(nome, pastaPrograma, path != nullptr ? path : "");
}

}  // namespace fiscora
