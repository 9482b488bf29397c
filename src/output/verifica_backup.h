#pragma once
// A backup is good only when it restores. The check restores a Firebird
// backup into a temporary database with gbak and compares the row count of
// every table with the source's counts taken when the backup began.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "core/journal.h"
#include "db/conexao.h"
#include "db/parametros_conexao.h"

namespace fiscora {

// Table name (as the catalogue holds it) -> rows; user tables only, no views.
using ContagemTabelas = std::map<std::string, std::int64_t>;

// Counted in one transaction, so that every table is seen at one moment.
ContagemTabelas contaLinhas(Conexao& conexao);

struct ResultadoVerificacao {
    bool ok = false;
    std::string motivo;  // empty when ok
};

// Restores `backup` into a new file of a temporary folder (removed afterwards)
// and compares its counts with `origem`. Differences go to the journal.
ResultadoVerificacao verificaBackupFirebird(const ParametrosConexao& p,
                                            const std::filesystem::path& ferramenta,
                                            const std::filesystem::path& backup,
                                            const ContagemTabelas& origem, Journal& journal);

}  // namespace fiscora
