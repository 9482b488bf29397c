#pragma once
// The pick lists of the search filters, read as the user types: the names of
// the parties (issuer, recipient) and the cities, a few dozen at a time that
// contain the typed text, in order; never every name of the store at once.
// No Qt here.

#include <string>
#include <string_view>
#include <vector>

#include "db/conexao.h"

namespace fiscora {

inline constexpr int kEntradasLista = 50;

// Names of parties containing `texto` (any case; empty: the first names),
// in name order, each once. Throws ErroBanco.
std::vector<std::string> nomesEntidades(Conexao& conexao, std::string_view texto,
                                        int limite = kEntradasLista);

// Cities of the parties containing `texto` (any case), upper case, in
// order, each once. Throws ErroBanco.
std::vector<std::string> cidadesEntidades(Conexao& conexao, std::string_view texto,
                                          int limite = kEntradasLista);

}  // namespace fiscora
