#pragma once
// What the recipient-side commands share (distribuicao, manifesta, ciclo):
// the opened database with the importers' environment, the SEFAZ session
// over the certificate table, and the cycle's context printing to the
// console.

#include <atomic>
#include <memory>

#include "app/ciclo_manifesto.h"
#include "core/journal_console.h"
#include "intake_cons.h"
#include "sefaz/sessao_sefaz.h"

namespace fiscora::cons {

class ManifestoCons {
public:
    // Throws with a sentence for the user when no own company is configured.
    explicit ManifestoCons(Contexto& ctx);

    ContextoCiclo& ciclo() { return ciclo_; }
    ContextoManifestacao manifestacao();
    ModuloDados& dm() { return intake_.dm(); }

private:
    IntakeCons intake_;
    std::unique_ptr<SessaoSefaz> sessao_;
    JournalConsole journal_;
    ContextoCiclo ciclo_;
};

}  // namespace fiscora::cons
