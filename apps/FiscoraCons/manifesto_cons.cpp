/*
 * Builds the shared recipient-side context in member order: first the intake environment over the
 * opened database, then a SEFAZ session on the database's SEFAZ setup and certificates, then a
 * console journal, and finally the cycle context that refers to all of them. The order is required
 * because each later member uses an earlier one.
 */
#include "manifesto_cons.h"

#include <ostream>
#include <stdexcept>

#include "parada.h"

namespace fiscora::cons {
namespace {

std::unique_ptr<SessaoSefaz> sessaoDe(ModuloDados& dm) {
    if (!dm.sefaz) {
        throw std::runtime_error("nenhuma empresa própria configurada (seção Empresas).");
    }
    return std::make_unique<SessaoSefaz>(*dm.sefaz, dm.config.WebServices, dm.certificados);
}

}  // namespace

ManifestoCons::ManifestoCons(Contexto& ctx)
    : intake_(ctx),
      sessao_(sessaoDe(intake_.dm())),
      journal_(ctx.out, saidaEhTerminal()),
      ciclo_{intake_.ambiente(),
             *sessao_,
             intake_.dm().certificados,
             intake_.dm().consultaSefaz(),
             ctx.pasta,
             &intake_.dm().arquivoConfig(),
             journal_,
             paradaPorSinal()} {
    // The lambda captures ctx by reference, so ctx must outlive this object.
    ciclo_.informa = [&ctx](std::string_view texto) { ctx.out << texto << '\n'; };
}

ContextoManifestacao ManifestoCons::manifestacao() {
    ContextoManifestacao m{intake_.ambiente(), *sessao_};
    m.parar = &paradaPorSinal();
    return m;
}

}  // namespace fiscora::cons
