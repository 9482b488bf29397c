#pragma once
// Upper-casing of texts, the same whatever locale the program runs in: the
// names, extensions and search words it compares and the engines' UPPER
// all treat letters alike.

#include <string>
#include <string_view>

namespace fiscora {

// ASCII letters only; every other byte (UTF-8 included) stays as it is.
std::string maiusculas(std::string_view texto);

// ASCII letters and the accented Latin-1 letters of UTF-8 (à ... þ to
// À ... Þ; ÷ is no letter). Both cases of these letters take the same bytes,
// so every byte keeps its place: a position found in the result is one in
// the text.
std::string maiusculasAcentuadas(std::string_view texto);

}  // namespace fiscora
