#pragma once
// The row count of every table of a Firebird database, read from its
// catalogue: what a backup's restore is checked against.

#include <cstdint>
#include <map>
#include <string>

#include "db/conexao.h"

namespace fiscora {

// Table name (as the catalogue holds it) -> rows; user tables only, no views.
using ContagemTabelas = std::map<std::string, std::int64_t>;

// Counted in one transaction, so that every table is seen at one moment.
// Throws ErroBanco.
ContagemTabelas contaLinhas(Conexao& conexao);

}  // namespace fiscora
