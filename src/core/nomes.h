#pragma once
// Section and key names of the settings file match without regard to
// (ASCII) case, as they did in the Windows profile functions.

#include <string>
#include <string_view>

namespace fiscora {

bool mesmoNome(std::string_view a, std::string_view b);
bool terminaComNome(std::string_view nome, std::string_view fim);
bool comecaComNome(std::string_view nome, std::string_view inicio);
// ASCII upper case, as the engines store unquoted names.
std::string maiusculas(std::string_view nome);

}  // namespace fiscora
