/*
 * Builds the docZip form of a document: gzip compresses it in one deflate call, base64 encodes the
 * bytes with padding, and docZip chains the two.
 */
#pragma once
// Packing a document the way the distribution service sends it (docZip:
// base64 of a gzip stream), for the test server and the tests that build
// answers by hand.

#include <zlib.h>

#include <stdexcept>
#include <string>

namespace fiscora::teste {

inline std::string gzip(const std::string& dados) {
    z_stream z{};
    // 16 + MAX_WBITS makes zlib write a gzip header and trailer instead of a zlib wrapper; 9 is
    // zlib's largest memLevel.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("gzip: deflateInit2");
    }
    // deflateBound leaves room for the whole output, so a single Z_FINISH call must end the
    // stream; any other result throws below.
    std::string saida(deflateBound(&z, static_cast<uLong>(dados.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));  // NOLINT
    z.avail_in = static_cast<uInt>(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());  // NOLINT
    z.avail_out = static_cast<uInt>(saida.size());
    const int r = deflate(&z, Z_FINISH);
    saida.resize(z.total_out);
    deflateEnd(&z);
    if (r != Z_STREAM_END) throw std::runtime_error("gzip: deflate");
    return saida;
}

inline std::string base64(const std::string& dados) {
    static constexpr char kAlfabeto[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    auto byte = [&](std::size_t i) -> unsigned {
        return i < dados.size() ? static_cast<unsigned char>(dados[i]) : 0U;
    };
    std::string r;
    r.reserve((dados.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < dados.size(); i += 3) {
        // Bytes past the end read as 0 and the two checks below turn their characters into '=', so
        // "Ma" (n = 0x4D6100) gives "TWE=".
        const unsigned n = (byte(i) << 16U) | (byte(i + 1) << 8U) | byte(i + 2);
        r += kAlfabeto[(n >> 18U) & 63U];
        r += kAlfabeto[(n >> 12U) & 63U];
        r += i + 1 < dados.size() ? kAlfabeto[(n >> 6U) & 63U] : '=';
        r += i + 2 < dados.size() ? kAlfabeto[n & 63U] : '=';
    }
    return r;
}

inline std::string docZip(const std::string& xml) {
    return base64(gzip(xml));
}

}  // namespace fiscora::teste
