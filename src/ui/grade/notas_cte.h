#pragma once
// The notes a CT-e carries, as the CT-e grid shows them: the column
// "Nr. Notas" (their numbers, the latest first, joined by " / ") and the
// grid's second level, one row per note. Both read the store's
// referenced-notes statement for the CT-e of the rows concerned only.

#include "db/conexao.h"
#include "ui/grade/detalhe_grade.h"
#include "ui/grade/modelo_consulta.h"

namespace fiscora {

// "Nr. Notas" of the rows from `primeira` to `ultima` (a page just read).
// A failure leaves the column empty: the grid itself is fine.
void preencheNotasCTe(Conexao& conexao, ModeloConsulta& modelo, int primeira, int ultima);

// The second level: "Seq.", "ID NFe", "Tipo", "Chave NFe" and "Nr. Nota",
// empty when the key is too short to hold a number.
DetalheGrade detalheNotasCTe(Conexao& conexao);

}  // namespace fiscora
