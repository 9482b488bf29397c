#pragma once
// Section and key names of the settings file match without regard to
// (ASCII) case, as they did in the Windows profile functions.

#include <string_view>

// Names are upper-cased as the engines store unquoted names: by the one
// upper-casing of texts, which the callers of these comparisons use too.
#include "core/texto.h"

namespace fiscora {

bool mesmoNome(std::string_view a, std::string_view b);
bool terminaComNome(std::string_view nome, std::string_view fim);
bool comecaComNome(std::string_view nome, std::string_view inicio);

}  // namespace fiscora
