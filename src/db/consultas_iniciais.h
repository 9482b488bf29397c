#pragma once
// The queries the desktop starts with, opened once right after connecting,
// empty, so that a table the engine cannot read is reported then rather
// than at the first search.

#include <functional>
#include <string>

#include "db/conexao.h"

namespace fiscora {

// Opens each query in a unit of work of its own (users, entry and exit
// notes, manifest rows, cancelled notes, cities) and goes on after a
// failure, telling `falhou` the table's name ("SNFeTU", "SNFeTNE", ...) and
// the engine's text.
void abreConsultasIniciais(
    Conexao& conexao,
    const std::function<void(const std::string& tabela, const std::string& erro)>& falhou);

}  // namespace fiscora
