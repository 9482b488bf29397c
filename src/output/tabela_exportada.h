#pragma once
// A grid's rows as they are written out by "Exportar dados da tabela": the
// visible columns with their captions and kinds, every row, each cell the
// value the grid shows (a status already as its text). The writers keep
// numbers numbers and dates dates where the format can hold them.

#include <string>
#include <vector>

#include "consulta/definicoes_grade.h"
#include "db/conexao.h"
#include "db/valor.h"

namespace fiscora {

enum class TipoCampo {
    Texto,
    Inteiro,
    Moeda,   // exact decimal, shown "R$ 1.234,56"
    Numero,  // exact decimal as stored (a quantity, a unit price)
    Data,
    Hora,
};

struct CampoTabela {
    std::string titulo;
    TipoCampo tipo = TipoCampo::Texto;
};

struct TabelaExportada {
    std::string titulo;  // the sheet's and the page's name
    std::vector<CampoTabela> campos;
    std::vector<std::vector<Valor>> linhas;  // one value per field
};

// Every column of a query as it came (the detail views' "select *"): each
// column's kind read from its first value that is not NULL, text blobs as
// text, under the column's own name.
TabelaExportada tabelaDoResultado(std::string titulo, const Resultado& resultado);

// A cell as the grid writes it: money "R$ 1.234,56", dates "dd/mm/yyyy",
// times "hh:mm:ss", anything else as plain text; NULL as nothing.
std::string textoDoCampo(TipoCampo tipo, const Valor& valor);

// The visible columns of a grid over a search's result: statuses become
// their texts and short CNPJs nothing, as on screen. Columns computed from
// the row by the screen (days left to confirm) are written as text from
// `Resultado` only when it carries them under their own name.
TabelaExportada tabelaDaGrade(const DefinicaoGrade& grade, const Resultado& resultado);

}  // namespace fiscora
