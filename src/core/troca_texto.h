#pragma once
// Every occurrence of a piece of text replaced by another, left to right;
// what a replacement brings in is never searched again.

#include <string>
#include <string_view>

namespace fiscora {

inline std::string trocaTodos(std::string texto, std::string_view de, std::string_view para) {
    if (de.empty()) return texto;
    for (auto pos = texto.find(de); pos != std::string::npos;
         pos = texto.find(de, pos + para.size())) {
        texto.replace(pos, de.size(), para);
    }
    return texto;
}

}  // namespace fiscora
