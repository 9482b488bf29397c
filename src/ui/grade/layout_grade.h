#pragma once
// A grid's column layout kept between sessions in the program folder
// (name + ".grd"): the order, width and visibility of each column, keyed by
// the column's field so that a grid that gained or lost columns still reads
// an older file, and the column the grid is grouped by (files written
// before grouping existed have none). A file that cannot be trusted is
// ignored as a whole and the grid keeps its default layout.

#include <QHeaderView>
#include <filesystem>
#include <string>

#include "consulta/definicoes_grade.h"

namespace fiscora {

// Writes the layout of the grid's header and its grouping column's field
// (empty: not grouped); false when the file could not be written.
bool salvaLayoutGrade(const QHeaderView& cabecalho, const DefinicaoGrade& definicao,
                      const std::string& agrupamento, const std::filesystem::path& arquivo);

// Applies the file's layout to the header and gives its grouping column's
// field in `agrupamento` (empty when none); false (and both untouched) when
// there is no file or it is damaged, too large, or names columns the grid
// lacks or cannot group by.
bool restauraLayoutGrade(QHeaderView& cabecalho, const DefinicaoGrade& definicao,
                         const std::filesystem::path& arquivo, std::string* agrupamento = nullptr);

}  // namespace fiscora
