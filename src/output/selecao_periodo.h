#pragma once
// The documents of a store issued within a period, in the order of issue:
// what a headless export exports in place of a grid's selection.

#include <chrono>
#include <cstdint>
#include <vector>

#include "db/acervo.h"
#include "db/conexao.h"

namespace fiscora {

// Both days included.
std::vector<std::int64_t> documentosDoPeriodo(Conexao& conexao, Acervo acervo,
                                              std::chrono::year_month_day de,
                                              std::chrono::year_month_day ate);

}  // namespace fiscora
