#pragma once
// Text placed between tags of the messages we write.

#include <string>
#include <string_view>

namespace fiscora {

// Escapes the five characters XML gives meaning to.
inline std::string escapaTextoXml(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (const char c : texto) {
        switch (c) {
            case '&':
                r += "&amp;";
                break;
            case '<':
                r += "&lt;";
                break;
            case '>':
                r += "&gt;";
                break;
            case '"':
                r += "&quot;";
                break;
            case '\'':
                r += "&apos;";
                break;
            default:
                r += c;
        }
    }
    return r;
}

}  // namespace fiscora
