/*
 * Compares names without regard to ASCII case, whole or by suffix and prefix; bytes outside A–Z,
 * UTF-8 included, must match exactly.
 */
#include "nomes.h"

#include <algorithm>

namespace fiscora {
namespace {

char minuscula(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool mesmoNome(std::string_view a, std::string_view b) {
    // The four-iterator std::equal is false when the lengths differ, so "db" never matches "DB1".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return minuscula(x) == minuscula(y); });
}

bool terminaComNome(std::string_view nome, std::string_view fim) {
    // The size test first keeps size() minus fim.size() from wrapping around; "nota.XML" ends with
    // ".xml".
    return nome.size() >= fim.size() && mesmoNome(nome.substr(nome.size() - fim.size()), fim);
}

bool comecaComNome(std::string_view nome, std::string_view inicio) {
    return nome.size() >= inicio.size() && mesmoNome(nome.substr(0, inicio.size()), inicio);
}

}  // namespace fiscora
