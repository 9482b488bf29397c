#pragma once
// How many rows a table of the schema holds, for the database summary the
// command line prints.

#include <cstdint>
#include <string_view>

#include "db/conexao.h"

namespace fiscora {

// Counts the rows of `tabela` in a unit of work of its own. Only the
// schema's tables are counted (the name goes into the statement's text):
// any other name throws ErroBanco before anything runs; a failure of the
// engine throws ErroBanco too.
std::int64_t contaRegistros(Conexao& conexao, std::string_view tabela);

}  // namespace fiscora
