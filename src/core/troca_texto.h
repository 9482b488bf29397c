#pragma once
// Small text changes every layer needs: every occurrence of a piece
// replaced by another, and ASCII lower case for names that markup and
// protocols compare without case (tags, attributes, paths, charsets).

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace fiscora {

// Left to right; what a replacement brings in is never searched again.
inline std::string trocaTodos(std::string texto, std::string_view de, std::string_view para) {
    if (de.empty()) return texto;
    for (auto pos = texto.find(de); pos != std::string::npos;
         pos = texto.find(de, pos + para.size())) {
        texto.replace(pos, de.size(), para);
    }
    return texto;
}

// Only A-Z change: UTF-8 letters beyond ASCII stay as they are.
inline std::string minusculasAscii(std::string_view texto) {
    std::string saida(texto);
    std::transform(saida.begin(), saida.end(), saida.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return saida;
}

}  // namespace fiscora
