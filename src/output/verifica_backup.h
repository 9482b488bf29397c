#pragma once
// A backup is good only when it restores. The check restores a Firebird
// backup into a temporary database with gbak and compares the row count of
// every table with the source's counts taken when the backup began.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/journal.h"
#include "db/conexao.h"
#include "db/contagem_tabelas.h"
#include "db/parametros_conexao.h"

namespace fiscora {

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
