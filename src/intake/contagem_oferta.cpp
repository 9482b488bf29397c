/*
 * Tallies outcomes into ContagemOferta, either from an offer's result or from a folder run's final
 * word on a file, and formats the summary line. contaOferta wraps an Oferta so that each call is
 * counted as it happens.
 */
#include "intake/contagem_oferta.h"

#include <fmt/format.h>

#include <utility>

namespace fiscora {

void ContagemOferta::registra(const ResultadoOferta& r) {
    // importado is checked before jaExistia; a result with neither flag counts as not recognised.
    if (r.importado) {
        ++importados;
    } else if (r.jaExistia) {
        ++existentes;
    } else {
        ++naoReconhecidos;
    }
}

void ContagemOferta::registra(const SituacaoArquivo& s) {
    // falhou is checked first, so a failed file is never counted under another outcome; a
    // situation with no flag set counts as imported.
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

std::string ContagemOferta::resumo() const {
    return fmt::format(
        "{} arquivo(s): {} processado(s), {} já existente(s), {} não reconhecido(s), "
        "{} com erro.",
        total(), importados, existentes, naoReconhecidos, falhas);
}

Oferta contaOferta(Oferta oferta, ContagemOferta& contagem) {
    return [oferta = std::move(oferta), &contagem](const std::filesystem::path& arquivo) {
        // A throwing offer is counted only under falhas and then rethrown, so the caller still
        // sees the error.
        try {
            const ResultadoOferta r = oferta(arquivo);
            contagem.registra(r);
            return r;
        } catch (...) {
            ++contagem.falhas;
            throw;
        }
    };
}

}  // namespace fiscora
