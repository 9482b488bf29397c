#pragma once
// What already exists in the database. Names are upper-cased here and bound
// as parameters.

#include <optional>
#include <string_view>

#include "db/conexao.h"

namespace fiscora {

bool existeTabela(Conexao& conexao, std::string_view nome);
// Always false on SQL Server, which has identity columns instead.
bool existeGerador(Conexao& conexao, std::string_view nome);
bool existeColuna(Conexao& conexao, std::string_view tabela, std::string_view coluna);
bool existeIndice(Conexao& conexao, std::string_view nome);
// The decimals of a column; nothing when the column does not exist.
std::optional<int> escalaColuna(Conexao& conexao, std::string_view tabela, std::string_view coluna);
// The total digits of a numeric column (for a binary integer, those it always
// holds); nothing when the column does not exist.
std::optional<int> precisaoColuna(Conexao& conexao, std::string_view tabela,
                                  std::string_view coluna);

// Grants every right on the table to every user; a failure is rolled back
// and ignored (the grant is a convenience for multi-user servers).
void concedeAcesso(Conexao& conexao, std::string_view tabela);

}  // namespace fiscora
