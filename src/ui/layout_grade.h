#pragma once
// A grid's column layout kept between sessions in the program folder
// (name + ".grd"): the order, width and visibility of each column, keyed by
// the column's field so that a grid that gained or lost columns still reads
// an older file. A file that cannot be trusted is ignored as a whole and the
// grid keeps its default layout.

#include <QTableView>
#include <filesystem>

#include "definicoes_grade.h"

namespace fiscora {

// Writes the layout; false when the file could not be written.
bool salvaLayoutGrade(const QTableView& visao, const DefinicaoGrade& definicao,
                      const std::filesystem::path& arquivo);

// Applies the file's layout; false (and the view untouched) when there is
// no file or it is damaged, too large, or names columns the grid lacks.
bool restauraLayoutGrade(QTableView& visao, const DefinicaoGrade& definicao,
                         const std::filesystem::path& arquivo);

}  // namespace fiscora
