#pragma once
// The goods-receipt status of entry notes (FG_ENT: "P" pending, "R"
// received, "D" returned, "C" checked, "L" posted), set by the user on the
// selected rows of the entry grid.

#include <cstdint>
#include <string>
#include <vector>

#include "db/conexao.h"

namespace fiscora {

// One unit of work over every note of `ids` (0 and non-integers skipped).
// One note keeps its receipt date unless it becomes "R"; several notes all
// get `hoje` as their receipt date, whatever the status. A failure is rolled
// back and thrown.
void gravaSituacaoMercadoria(Conexao& conexao, const std::vector<Valor>& ids,
                             const std::string& situacao, const DataHora& hoje);

}  // namespace fiscora
