#pragma once
// The engines' versions of the main reading queries, in the words of each
// engine's dialect. Pure text.

#include <string>
#include <string_view>
#include <vector>

#include "db/dialeto.h"
#include "db/tipo_banco.h"

namespace fiscora {

// The dialect's words for these queries.
PalavrasSQL palavrasSQL(TipoBanco tipo);

// The SELECT of the table query named by `codigo`: "E", "NC", "NE", "NS",
// "SAT", "CT", "M", "MN" (or "NM") and "L". Lines are joined with "\n". With
// `vazio` a last line selects no row, so that an empty grid can be opened;
// without it the caller appends its own WHERE clause. Throws
// std::invalid_argument for any other code.
std::string montaSql(std::string_view codigo, bool vazio, TipoBanco tipo);

// The view of CT-e references, rebuilt together with the "CT" query; the
// caller appends its own WHERE clause.
std::string montaSqlReferenciasCTe(TipoBanco tipo);

// On Oracle integer columns read as decimals, so the detail queries cast
// them. `consulta` names the detail: "snfetnef", "snfetnei", "snfetne_p",
// "snfetnsf", "snfetnsi", "snfetns_p", "snfetctf", "snfetctn", "snfetnme"
// (files, items and status of entry and exit notes, CT-e files and
// references, events of a distribution note). Each selects by ":id_nota" or
// ":id_ct".
struct ConsultaDetalheOracle {
    std::string_view consulta;
    std::string sql;
};

std::vector<ConsultaDetalheOracle> consultasDetalheOracle();

// The list of cities and states of the parties, for the search filters.
std::string SQLCidades();

}  // namespace fiscora
