#pragma once
// Access keys of NF-e and CT-e: 44 characters, the last a check digit by
// modulo 11. Since the alphanumeric CNPJ (July 2026) a key may hold upper-case
// letters in its CNPJ part; every character weighs its code minus 48, so
// digits weigh as before.

#include <optional>
#include <string>
#include <string_view>

namespace fiscora {

inline constexpr std::size_t kTamanhoChave = 44;

// The check digit of the first 43 characters; nullopt when they are not 43
// digits or upper-case letters.
std::optional<char> digitoVerificadorChave(std::string_view semDigito);

// 44 characters, digits or upper-case letters, with the right check digit.
// For keys that a person types; imported documents are not refused for it.
bool chaveAcessoValida(std::string_view chave);

// The key of a document's Id attribute ("NFe3518...", "CTe...") without its
// prefix, letters kept. Blanks around it are dropped.
std::string chaveDoId(std::string_view id);

}  // namespace fiscora
