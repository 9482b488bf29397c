#pragma once
// Connecting at start: configure the connection from the settings, connect,
// bring the schema up to date, and prove that the main tables can be read.

#include <memory>

#include "app/kvoDEdA_d.h"
#include "core/prompt.h"
#include "db/atualiza_estrutura.h"
#include "db/conexao.h"

namespace fiscora {

// Throws (ErroBanco, ErroBancoNaoConfigurado, ...) when there is no
// connection; problems after connecting are reported through `prompt` and the
// connection is kept. `relatorio`, when given, receives what the upgrade did.
std::unique_ptr<Conexao> conectaBanco(TdmDEdA& dm, Prompt& prompt,
                                      RelatorioEstrutura* relatorio = nullptr);

}  // namespace fiscora
