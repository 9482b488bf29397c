#pragma once
// Program entry up to the point where a front end takes over: the data
// module first, then the start-up check.

#include <memory>

#include "app/kvoDEdA_d.h"
#include "core/prompt.h"

namespace fiscora {

// nullptr when the start failed (the check already told the user why).
std::unique_ptr<TdmDEdA> partida(int argc, const char* const* argv, Prompt& prompt,
                                 BarraMensagens* barra);

}  // namespace fiscora
