#pragma once
// What a value typed into a grid's filter row asks of the database: always
// a condition with the value bound as a parameter, never pasted into SQL.

#include <optional>
#include <string>
#include <string_view>

#include "consulta_grade.h"
#include "db/tipo_banco.h"
#include "definicoes_grade.h"

namespace fiscora {

// No condition for blank text, for columns that cannot be filtered and for
// a date not yet typed in full. Text matches anywhere, case-blind; numbers
// match their digits anywhere; money and dates match exactly; status columns
// take the status text chosen. Text no such value can equal (letters in a
// number column) matches no row.
std::optional<CondicaoSQL> condicaoFiltro(const ColunaGrade& coluna, std::string_view texto,
                                          TipoBanco tipo, const std::string& parametro);

}  // namespace fiscora
