#include "intake_cons.h"

#include <stdexcept>

#include "app/verifica_inicio.h"
#include "intake/oferta_importadores.h"

namespace fiscora::cons {

IntakeCons::IntakeCons(Contexto& ctx)
    : banco_(abreBanco(ctx)),
      prompt_(ctx.err, ctx.out),
      ambiente_{*banco_.dm->conexao, banco_.dm->config, banco_.dm->modos, prompt_,
                banco_.dm->isGerouLog} {
    // Only the intake commands may consult SEFAZ; the others open the
    // database without reading any certificate.
    if (!preparaSefaz(*banco_.dm, prompt_)) {
        throw std::runtime_error("a configuração do SEFAZ não pôde ser aplicada.");
    }
}

Oferta IntakeCons::oferta() {
    return ofertaPadrao(ambiente_, banco_.dm->consultaSefaz());
}

Oferta IntakeCons::oferta(Contagem& contagem) {
    return contaOferta(oferta(), contagem);
}

}  // namespace fiscora::cons
