// Upper-casing without the C library's locale tables.

#include "core/texto.h"

namespace fiscora {
namespace {

char maiusculaAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string maiusculas(std::string_view texto) {
    std::string r(texto);
    for (char& c : r) c = maiusculaAscii(c);
    return r;
}

std::string maiusculasAcentuadas(std::string_view texto) {
    std::string r(texto);
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (static_cast<unsigned char>(r[i]) != 0xC3U) {
            r[i] = maiusculaAscii(r[i]);
        } else if (i + 1 < r.size()) {
            // U+00E0 ... U+00FE are C3 A0 ... C3 BE; their capitals are
            // C3 80 ... C3 9E, except U+00F7, the division sign.
            const auto segundo = static_cast<unsigned char>(r[i + 1]);
            if (segundo >= 0xA0U && segundo <= 0xBEU && segundo != 0xB7U) {
                r[i + 1] = static_cast<char>(segundo - 0x20U);
            }
            ++i;
        }
    }
    return r;
}

}  // namespace fiscora
