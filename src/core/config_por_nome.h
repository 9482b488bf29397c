#pragma once
// Settings addressed by section and key name, as a person names them:
// numbered keys by their numbered name (POP3Host0, Diretorio1, CNPJ0) and
// per-company keys by theirs (11222333000181_C).

#include <optional>
#include <string>
#include <string_view>

#include "core/config_ini.h"
#include "core/configuracao.h"

namespace fiscora {

// The value the program holds after reading the file, decoded; nullopt when
// the program holds no such key.
std::optional<std::string> valorConfig(Configuracao& config, const ArquivoConfig& arquivo,
                                       std::string_view secao, std::string_view chave);

// Assigns in memory (keys outside the record are queued on `arquivo` for its
// next save). A numbered key one past the end of its list appends an entry.
// Throws std::invalid_argument, with a sentence for the user, when the value
// does not fit the key's type or the key would not survive a save.
void atribuiConfig(Configuracao& config, ArquivoConfig& arquivo, std::string_view secao,
                   std::string_view chave, std::string_view valor);

}  // namespace fiscora
