#pragma once
// What every importer test starts from: a fresh database with the whole
// schema, default settings with the temporary folder inside a folder of the
// test, and the importers' environment over them.

#include "core/configuracao.h"
#include "core/modos_execucao.h"
#include "intake/ambiente_intake.h"
#include "support/banco_teste.h"
#include "support/pasta_temporaria.h"
#include "support/prompt_gravado.h"

namespace fiscora::teste {

class IntakeTeste : public ComBancoTeste {
protected:
    IntakeTeste() {
        banco.criaEsquema();
        config.Processamento.DirTemp = (pasta / "tmp").string();
    }

    Configuracao config;
    ModosExecucao modos;
    PromptGravado prompt;
    bool gerouLog = false;
    AmbienteIntake ambiente{conexao(), config, modos, prompt, gerouLog};
    PastaTemporaria pasta;
};

}  // namespace fiscora::teste
