#pragma once
// The own companies' CNPJs as the settings keep them: 14 characters without
// punctuation. Since July 2026 the first twelve may be upper-case letters
// (the alphanumeric CNPJ); the two check digits are still digits.

#include <string>
#include <string_view>

namespace fiscora {

// Drops the punctuation people type ("12.ABC.345/01DE-35") and upper-cases.
std::string normalizaCnpj(std::string_view texto);

// Fourteen characters with matching check digits (modulo 11, each character
// weighing its code minus 48, so digits keep their value).
bool cnpjValido(std::string_view cnpj);

}  // namespace fiscora
