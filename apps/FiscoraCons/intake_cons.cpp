#include "intake_cons.h"

#include <fmt/format.h>

#include <stdexcept>

#include "app/verifica_inicio.h"
#include "intake/oferta_importadores.h"

namespace fiscora::cons {

void Contagem::registra(const ResultadoOferta& r) {
    if (r.importado) {
        ++importados;
    } else if (r.jaExistia) {
        ++existentes;
    } else {
        ++naoReconhecidos;
    }
}

void Contagem::registra(const SituacaoArquivo& s) {
    if (s.falhou) {
        ++falhas;
    } else if (s.jaExistia) {
        ++existentes;
    } else if (s.naoReconhecido) {
        ++naoReconhecidos;
    } else {
        ++importados;
    }
}

std::string Contagem::resumo() const {
    return fmt::format(
        "{} arquivo(s): {} processado(s), {} já existente(s), {} não reconhecido(s), "
        "{} com erro.",
        importados + existentes + naoReconhecidos + falhas, importados, existentes, naoReconhecidos,
        falhas);
}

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
    Oferta base = oferta();
    return [base, &contagem](const std::filesystem::path& arquivo) {
        try {
            const ResultadoOferta r = base(arquivo);
            contagem.registra(r);
            return r;
        } catch (...) {
            ++contagem.falhas;
            throw;
        }
    };
}

}  // namespace fiscora::cons
