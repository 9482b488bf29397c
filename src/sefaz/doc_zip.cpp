/*
 * Turns a distributed document's content into its XML. The base64 text is decoded strictly, and
 * then the gzip data is inflated with a cap on its size. decodificaDocZip chains the two steps,
 * and every bad input throws ErroDocZip.
 */
#include "sefaz/doc_zip.h"

#include <zlib.h>

#include <array>
#include <climits>

#include "core/posse_c.h"

namespace fiscora {
namespace {

// The value of a base64 character, -1 for any other.
int valorBase64(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool branco(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// Each valid character adds 6 bits, and a byte is emitted whenever 8 are collected: "TWFu" is 24
// bits, which gives 3 bytes. acumulado is never cleared; old bits shift out of the unsigned value,
// and the mask keeps the current byte. Whitespace is skipped, and any character after '=' is
// rejected.
std::string decodificaBase64(std::string_view texto) {
    std::string r;
    r.reserve(texto.size() / 4 * 3);
    unsigned acumulado = 0;
    int bits = 0;
    std::size_t caracteres = 0;
    std::size_t preenchimento = 0;
    for (const char c : texto) {
        if (branco(c)) continue;
        if (c == '=') {
            ++preenchimento;
            ++caracteres;
            continue;
        }
        const int v = valorBase64(c);
        if (v < 0 || preenchimento > 0) {
            throw ErroDocZip("Conteúdo base64 inválido no documento distribuído.");
        }
        ++caracteres;
        acumulado = (acumulado << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            r += static_cast<char>((acumulado >> bits) & 0xFFU);
        }
    }
    // The count includes '=', so "TQ==" (one byte) passes while "TWE" (3 characters) fails as
    // truncated.
    if (caracteres % 4 != 0 || preenchimento > 2) {
        throw ErroDocZip("Conteúdo base64 truncado no documento distribuído.");
    }
    return r;
}

std::string descompactaGzip(std::string_view dados, std::size_t limite) {
    // 18 bytes is the smallest gzip stream (a 10-byte header and an 8-byte trailer), and 1F 8B is
    // its magic.
    if (dados.size() < 18 || static_cast<unsigned char>(dados[0]) != 0x1F ||
        static_cast<unsigned char>(dados[1]) != 0x8B) {
        throw ErroDocZip("O documento distribuído não está compactado com gzip.");
    }
    // avail_in is a uInt, so a larger input could not be handed to zlib in one piece.
    if (dados.size() > UINT_MAX) throw ErroDocZip("Documento distribuído grande demais.");

    z_stream z{};
    // 16 + MAX_WBITS: gzip header and trailer, checked by zlib (CRC, size).
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        throw ErroDocZip("Falha ao iniciar a descompactação.");
    }
    // The stream lives here; what zlib allocated for it is ended once, on
    // every way out.
    const Posse<z_stream, inflateEnd> estadoZlib(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));  // NOLINT
    z.avail_in = static_cast<uInt>(dados.size());

    std::string r;
    std::array<char, 65536> bloco{};
    int estado = Z_OK;
    // Output comes in 64 KiB chunks. The limit is checked before each append, so the result never
    // exceeds limite. The message gives the limit in whole MB, so 10485760 gives 10.
    while (estado != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(bloco.data());  // NOLINT
        z.avail_out = static_cast<uInt>(bloco.size());
        estado = inflate(&z, Z_NO_FLUSH);
        if (estado != Z_OK && estado != Z_STREAM_END) {
            throw ErroDocZip(estado == Z_BUF_ERROR
                                 ? "Documento distribuído truncado (gzip incompleto)."
                                 : "Documento distribuído corrompido (gzip inválido).");
        }
        const std::size_t produzidos = bloco.size() - z.avail_out;
        if (r.size() + produzidos > limite) {
            throw ErroDocZip("Documento distribuído maior que o limite de " +
                             std::to_string(limite / 1048576) + " MB depois de descompactado.");
        }
        r.append(bloco.data(), produzidos);
        // No output with no input left and no stream end means the data stopped before the gzip
        // trailer.
        if (estado == Z_OK && z.avail_in == 0 && produzidos == 0) {
            throw ErroDocZip("Documento distribuído truncado (gzip incompleto).");
        }
    }
    // After the stream ends, only NUL or whitespace may follow. A second gzip member or any other
    // data is rejected.
    const std::string_view resto(reinterpret_cast<const char*>(z.next_in),  // NOLINT
                                 z.avail_in);
    for (const char c : resto) {
        if (c != '\0' && !branco(c)) {
            throw ErroDocZip("Dados inesperados depois do documento compactado.");
        }
    }
    return r;
}

std::string decodificaDocZip(std::string_view conteudo, std::size_t limite) {
    return descompactaGzip(decodificaBase64(conteudo), limite);
}

}  // namespace fiscora
