#pragma once
// Strings of decimal digits, as keys, numbers and decimals are read and
// rounded throughout: whether a text is all digits, adding one with the
// carry (rounding half up on the digits themselves, so no binary fraction
// creeps in), and a number in two digits.

#include <cstdio>
#include <string>
#include <string_view>

namespace fiscora {

// Not empty, and only the ASCII digits '0' to '9'.
inline bool soDigitos(std::string_view texto) {
    if (texto.empty()) return false;
    for (const char c : texto) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Adds one to `digitos` (only '0' to '9'), growing it when it carries out.
inline void somaUm(std::string& digitos) {
    for (auto i = digitos.size(); i-- > 0;) {
        if (digitos[i] != '9') {
            ++digitos[i];
            return;
        }
        digitos[i] = '0';
    }
    digitos.insert(digitos.begin(), '1');
}

// "07" for 7: the hours, minutes, days and months of dates as people read them.
inline std::string doisDigitos(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

}  // namespace fiscora
