#pragma once
// New keys of the tables with an identifier column. Firebird draws them from
// a generator and Oracle from a sequence before the insert; SQL Server
// assigns an identity during the insert, read back in the same statement
// with OUTPUT INSERTED (no trigger exists on these tables, which OUTPUT
// without INTO would not allow).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/conexao.h"
#include "db/tipo_banco.h"

namespace fiscora {

// The statement that draws the next value of `gerador`: on Firebird
// "SELECT GEN_ID(gn_snfetne_id_nota, 1) \"ID_NOTA\" FROM rdb$database" (the
// column named after the key the generator feeds), on Oracle
// "SELECT gn_snfetne_id_nota.NEXTVAL FROM dual"; nullopt on SQL Server.
// Throws std::invalid_argument when `gerador` is not a plain name.
std::optional<std::string> SQLProximoId(TipoBanco tipo, std::string_view gerador);

// The expression that draws the next value inside an INSERT
// ("GEN_ID(gerador, 1)", "gerador.NEXTVAL"); nullopt on SQL Server.
std::optional<std::string> expressaoProximoId(TipoBanco tipo, std::string_view gerador);

// The next value of `gerador`; nullopt on SQL Server, where the engine
// assigns the key during the insert.
std::optional<std::int64_t> proximoId(Conexao& conexao, std::string_view gerador);

// "INSERT INTO tabela (colunaId, a, b) VALUES (:colunaId, :a, :b)" on
// Firebird and Oracle; on SQL Server without the key and returning it:
// "INSERT INTO tabela (a, b) OUTPUT INSERTED.colunaId VALUES (:a, :b)".
std::string SQLInsereComIdentificador(TipoBanco tipo, std::string_view tabela,
                                      std::string_view colunaId,
                                      const std::vector<std::string>& colunas);

// Inserts one row into `tabela` and returns its key, on any engine. The key
// column is left out of `colunas` (a value given for it is ignored).
std::int64_t insereComIdentificador(Conexao& conexao, std::string_view tabela,
                                    std::string_view colunaId, std::string_view gerador,
                                    const Parametros& colunas);

}  // namespace fiscora
