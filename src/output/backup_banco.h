#pragma once
// The backup run: the engine's tool writes the whole database into one file.
// The tool writes a temporary name beside the target; only when it exits
// with status 0 (and, when asked, the backup restores with every table's
// row count equal to the source's) does the file replace the target, so a
// failed run never costs the previous backup, and failure is told as
// failure.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/journal.h"
#include "core/prompt.h"
#include "db/parametros_conexao.h"

namespace fiscora {

class ErroBackup : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OpcoesBackup {
    std::filesystem::path pastaPrograma;  // looked in for the tool before PATH
    bool verifica = false;                // restore and compare (Firebird only)
    bool confirma = true;                 // tell success with an information box
};

struct ResultadoBackup {
    bool ok = false;
    std::string motivo;  // why it failed; empty when ok
};

// The temporary name the tool writes to, beside `arquivo`.
std::filesystem::path arquivoProvisorio(const std::filesystem::path& arquivo);

// Runs the backup into `arquivo`, the tool's output in the journal line by
// line. Failures are told through `prompt` ("Erro de backup") and returned.
ResultadoBackup executaBackup(const ParametrosConexao& p, const std::filesystem::path& arquivo,
                              const OpcoesBackup& opcoes, Journal& journal, Prompt& prompt);

}  // namespace fiscora
