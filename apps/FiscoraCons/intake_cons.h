#pragma once
// What the intake commands share: the importers' environment built from the
// opened database, and the tally of what happened to each file.

#include <memory>

#include "banco_cons.h"
#include "core/prompt_console.h"
#include "intake/ambiente_intake.h"
#include "intake/contagem_oferta.h"
#include "intake/oferta.h"

namespace fiscora::cons {

using Contagem = ContagemOferta;

class IntakeCons {
public:
    explicit IntakeCons(Contexto& ctx);

    AmbienteIntake& ambiente() { return ambiente_; }
    ModuloDados& dm() { return *banco_.dm; }
    // The importers, counting every outcome into `contagem`.
    Oferta oferta(Contagem& contagem);
    // The importers alone, for the folder run, which reports each file's
    // final outcome itself.
    Oferta oferta();

private:
    BancoAberto banco_;
    PromptConsole prompt_;
    AmbienteIntake ambiente_;
};

}  // namespace fiscora::cons
