#pragma once
// The backup tool's call for each engine, built from the connection's
// parameters. The password never appears among the arguments: Firebird's
// tools read ISC_USER and ISC_PASSWORD, osql reads OSQLPASSWORD, and Oracle's
// exp reads its whole call from a parameter file that only the owner may read.

#include <filesystem>
#include <string>

#include "db/parametros_conexao.h"
#include "output/executa_ferramenta.h"

namespace fiscora {

struct ComandoBackup {
    ChamadaFerramenta chamada;
    // Oracle: the text of the parameter file, to be written at `arquivoParametros`
    // with mode 0600 before the run and removed after it; empty for the others.
    std::string textoParametros;
    // A line holding this text means failure even when the tool exits with 0.
    std::string marcaFalha;
};

// How Firebird's tools name the database: the bare path for the embedded
// engine; host:path on the default port (none, or 3050); host/port:path.
std::string bancoFirebird(const ParametrosConexao& p);

// `arquivo` is where the tool writes the backup; `arquivoParametros` is used
// only for Oracle.
ComandoBackup comandoBackup(const ParametrosConexao& p, const std::filesystem::path& ferramenta,
                            const std::filesystem::path& arquivo,
                            const std::filesystem::path& arquivoParametros = {});

// gbak's restore of a backup into a new database file, for the check.
ChamadaFerramenta comandoRestauracaoFirebird(const ParametrosConexao& p,
                                             const std::filesystem::path& ferramenta,
                                             const std::filesystem::path& backup,
                                             const std::filesystem::path& bancoNovo);

}  // namespace fiscora
