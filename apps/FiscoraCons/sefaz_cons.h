#pragma once
// What the SEFAZ commands share: the settings read and the SEFAZ side
// prepared (client configuration, certificate table), without a database.

#include <memory>

#include "app/modulo_dados.h"
#include "comando.h"

namespace fiscora::cons {

// Throws with a sentence for the user when the settings cannot be read or
// the SEFAZ configuration cannot be applied.
std::unique_ptr<ModuloDados> preparaSefazCons(Contexto& ctx);

}  // namespace fiscora::cons
