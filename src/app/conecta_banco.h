#pragma once
// Connecting at start: configure the connection from the settings, connect,
// bring the schema up to date, and prove that the main tables can be read.

#include <memory>

#include "app/modulo_dados.h"
#include "core/prompt.h"
#include "db/atualiza_estrutura.h"
#include "db/conexao.h"

namespace fiscora {

// Throws (ErroBanco, ErroBancoNaoConfigurado, ...) when there is no
// connection; problems after connecting are reported through `prompt` and the
// connection is kept. `relatorio`, when given, receives what the upgrade did.
// `bancoNovo`: the database was just created and gets the whole schema
// whatever version the settings record.
std::unique_ptr<Conexao> conectaBanco(ModuloDados& dm, Prompt& prompt,
                                      RelatorioEstrutura* relatorio = nullptr,
                                      bool bancoNovo = false);

}  // namespace fiscora
