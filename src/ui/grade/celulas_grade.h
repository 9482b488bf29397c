#pragma once
// How a grid cell shows what the store holds: money, dates, times, CNPJ/CPF,
// status codes by their texts, the days left to confirm an operation
// (computed from other columns of the row), and the row's colour.

#include <QString>
#include <QVariant>
#include <chrono>
#include <optional>

#include "consulta/definicoes_grade.h"
#include "consulta/linhas_consulta.h"
#include "consulta/paginas_consulta.h"
#include "ui/grade/cores_grade.h"

namespace fiscora {

// A value of the column as its cells show it (NULL: nothing).
QString textoValor(const ColunaGrade& coluna, const Valor& valor);

// The cell of `linha` in `coluna`; `hoje` is the day NR_DIASCONF counts to.
// `Linhas` is where the rows are kept: PaginasConsulta or LinhasConsulta.
template <typename Linhas>
QString textoCelula(const ColunaGrade& coluna, const Linhas& linhas, int linha,
                    std::chrono::year_month_day hoje);

// Numbers to the right; the rest as the view likes.
QVariant alinhamentoCelula(const ColunaGrade& coluna);

// The row's background after its status and export flag; none without
// colours or a status column.
template <typename Linhas>
QVariant fundoDaLinha(const std::optional<CoresGrade>& cores, const DefinicaoGrade& definicao,
                      const Linhas& linhas, int linha);

}  // namespace fiscora
