#pragma once
// Catalogue queries of the schema maintenance. Names are always bound, never
// pasted into the text. The engines keep unquoted names upper-case, so the
// caller passes upper-cased names; Firebird pads its catalogue names with
// blanks, so its queries compare and return them trimmed.
//
// The existence queries return one row whose first column is a count: the
// object exists when it is greater than 0.

#include <optional>
#include <string_view>

#include "db/tipo_banco.h"

namespace fiscora {

// Parameter :nome.
std::string_view sqlExisteTabela(TipoBanco tipo);
// Parameter :nome. None on SQL Server, which has no generators.
std::optional<std::string_view> sqlExisteGerador(TipoBanco tipo);
// Parameters :tabela and :coluna.
std::string_view sqlExisteColuna(TipoBanco tipo);
// Parameter :nome.
std::string_view sqlExisteIndice(TipoBanco tipo);
// Parameters :tabela and :coluna. The column's scale (decimals) as a
// non-negative integer; no row when the column does not exist.
std::string_view sqlEscalaColuna(TipoBanco tipo);
// Parameters :tabela and :coluna. The column's precision (total decimal
// digits); for a binary integer, the digits it always holds (9 for a 32-bit
// INTEGER on Firebird, whose catalogue gives it no precision; SQL Server
// says 10). No row when the column does not exist.
std::string_view sqlPrecisaoColuna(TipoBanco tipo);
// Firebird only: the program's tables (column TABELA), for the grants.
std::string_view sqlTabelasSnfet();

}  // namespace fiscora
