#pragma once
// The documents of the distribution service travel as docZip: base64 of a
// gzip stream of one UTF-8 XML document.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fiscora {

// Largest document one docZip may inflate to. Real ones are kilobytes; a
// bigger one is refused rather than inflated (a small gzip can expand a
// thousandfold).
inline constexpr std::size_t kTamanhoMaximoDocZip = std::size_t{10} * 1024 * 1024;

class ErroDocZip : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Strict base64 (RFC 4648 alphabet, "=" padding); blanks and line breaks
// between the characters are skipped. Throws ErroDocZip.
std::string decodificaBase64(std::string_view texto);

// Inflates a gzip stream, refusing output over `limite` bytes and anything
// after the first member that is not blank. Throws ErroDocZip.
std::string descompactaGzip(std::string_view dados, std::size_t limite = kTamanhoMaximoDocZip);

// decodificaBase64 + descompactaGzip.
std::string decodificaDocZip(std::string_view conteudo, std::size_t limite = kTamanhoMaximoDocZip);

}  // namespace fiscora
