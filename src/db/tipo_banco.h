#pragma once
#include <cstdint>

namespace fiscora {

// The engine code of the settings (DB / DBType). Every engine-dependent
// branch tests this one value.
enum class TipoBanco : std::int16_t { Firebird = 0, SqlServer = 1, Oracle = 2 };

}  // namespace fiscora
