#pragma once
// A second level under each row of a grid (the CT-e's referenced notes):
// its columns and how the rows under a range of rows are read, in one go,
// the first time they are wanted.

#include <QStringList>
#include <functional>
#include <vector>

#include "consulta/definicoes_grade.h"

namespace fiscora {

class ModeloConsulta;

// The texts of the rows under one row, a list per row in column order.
using LinhasDetalhe = std::vector<QStringList>;

struct DetalheGrade {
    std::vector<ColunaGrade> colunas;
    // The rows under each row from `primeira` to `ultima`, in that order.
    // Throws ErroBanco.
    std::function<std::vector<LinhasDetalhe>(const ModeloConsulta&, int primeira, int ultima)> le;
};

}  // namespace fiscora
