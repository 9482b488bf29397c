#pragma once
// Opening the installation's database for a command: the settings are read
// as at every start, and connecting brings the schema up to date first.

#include <memory>

#include "app/modulo_dados.h"
#include "comando.h"
#include "db/atualiza_estrutura.h"

namespace fiscora::cons {

struct BancoAberto {
    std::unique_ptr<ModuloDados> dm;  // owns the settings and the connection
    RelatorioEstrutura estrutura;
};

// Throws with a sentence for the user when the settings or the database
// cannot be read. `bancoNovo`: the database was just created, and the
// schema is built whatever the settings say was applied last.
BancoAberto abreBanco(Contexto& ctx, bool bancoNovo = false);

}  // namespace fiscora::cons
