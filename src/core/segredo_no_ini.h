#pragma once
// How an encoded secret is kept on one INI line. The encoder can produce any
// byte (line ends, NUL, edge blanks), which an INI line cannot carry, so the
// value is written as "hex:" followed by two lower-case hex digits per byte.
// Values written by other installations as plain bytes still read: a legacy
// encoded value never starts with "hex:", because its second byte is an index
// byte between 31 and 39.

#include <string>
#include <string_view>

namespace fiscora {

std::string segredoParaIni(std::string_view codificado);

// Throws ErroSegredo when the "hex:" form is malformed.
std::string segredoDoIni(std::string_view valorIni);

}  // namespace fiscora
