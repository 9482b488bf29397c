#pragma once
// The main queries of the desktop, opened empty so that the grids show their
// columns before the first search.

#include "db/conexao.h"

namespace fiscora {

struct TabelasAbertas {
    Resultado mensagens;      // "M"
    Resultado saidas;         // "NS"
    Resultado entradas;       // "NE"
    Resultado conhecimentos;  // "CT"
    Resultado entidades;      // "E"
};

// `abrir` false leaves everything closed (empty results without columns).
TabelasAbertas abreTabelas(Conexao& conexao, bool abrir);

}  // namespace fiscora
