#pragma once
// Which program backs up the database of each engine, and where it is found:
// the program folder first (an installation may bring its own copy), then
// the folders of PATH, first hit wins.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "db/tipo_banco.h"

namespace fiscora {

// "gbak", "osql" or "exp".
std::string_view nomeFerramenta(TipoBanco tipo);

// An executable regular file named `nome` in `pastaPrograma`, else in one of
// the folders of `path` (PATH's text, folders separated by ':').
std::optional<std::filesystem::path> localizaFerramenta(std::string_view nome,
                                                        const std::filesystem::path& pastaPrograma,
                                                        std::string_view path);

// The same with this process's PATH.
std::optional<std::filesystem::path> localizaFerramenta(std::string_view nome,
                                                        const std::filesystem::path& pastaPrograma);

}  // namespace fiscora
