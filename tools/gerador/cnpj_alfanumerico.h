#pragma once
// Check digits of CNPJ and CPF. From July 2026 the first twelve characters of
// a CNPJ may be upper-case letters; each character weighs its code minus 48,
// which keeps the result of an all-digit CNPJ unchanged.

#include <string>
#include <string_view>

namespace fiscora::gerador {

// The twelve characters of `base` (digits or upper-case letters) followed by
// their two check digits. Throws std::invalid_argument for any other input.
std::string cnpjAlfanumerico(std::string_view base);

// The nine digits of `base` followed by the two CPF check digits.
std::string cpfComDigitos(std::string_view base);

// 14 characters shaped like a CNPJ of the layouts: twelve digits or upper-case
// letters and two digits. The check digits are not verified.
bool formatoCnpj(std::string_view cnpj);

}  // namespace fiscora::gerador
