#pragma once
// The table of cancelled notes (snfetnc): what the cancelled-notes log
// lists, whether it holds anything, and emptying it. Nothing in the program
// adds rows to it; an outside tool does.

#include <optional>
#include <string>
#include <vector>

#include "db/conexao.h"

namespace fiscora {

struct NotaCancelada {
    std::string chave;               // NR_CHAVE
    Valor situacao;                  // ST_NFE as the engine returns it
    std::optional<DataHora> quando;  // DT_CANC; none when NULL
};

// Every row, by cancellation date and key. Throws ErroBanco.
std::vector<NotaCancelada> listaNotasCanceladas(Conexao& conexao);

// Whether the table holds any row. Throws ErroBanco.
bool temNotasCanceladas(Conexao& conexao);

// Empties the table in a unit of work of its own; a failure is rolled back
// and thrown (ErroBanco), the rows staying as they were.
void limpaNotasCanceladas(Conexao& conexao);

}  // namespace fiscora
