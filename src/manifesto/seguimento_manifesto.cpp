/*
 * Runs the manifestation steps that follow a company's distribution query, using the flags in the
 * configuration, with no questions asked. Each step is a manifestaLinhas or manifestaLinha call,
 * and exceptions from SEFAZ go up to the caller.
 */
#include "manifesto/seguimento_manifesto.h"

#include "core/datas.h"
#include "intake/notas_destinadas.h"

namespace fiscora {
namespace {

std::chrono::year_month_day diasAntes(std::chrono::year_month_day dia, int dias) {
    return std::chrono::year_month_day{std::chrono::sys_days{dia} - std::chrono::days{dias}};
}

}  // namespace

void seguimentoDistribuicao(ContextoManifestacao& c, const std::vector<std::int64_t>& linhas) {
    const ConfigProcessamento& p = c.ambiente.config.Processamento;
    // The verification of registered events runs first, so flags SEFAZ already holds are stored
    // before the automatic awareness and confirmation run on the same rows.
    manifestaLinhas(c, linhas, kSemManifestacao, false);
    if (p.ManifestoCiencia) manifestaLinhas(c, linhas, kCiencia, false);
    if (p.ManifestoConfOpe) manifestaLinhas(c, linhas, kConfirmacao, false);
    if (c.ambiente.config.Integracao.ConfOpeRec) {
        confirmaRecebidas(c, diaLocal(c.agora()));
    }
}

// The 30-day cutoff is computed on sys_days, so month ends roll over: 10 March gives 8 February.
int confirmaRecebidas(ContextoManifestacao& c, std::chrono::year_month_day hoje) {
    const std::vector<std::int64_t> ids =
        manifestosRecebidosAConfirmar(c.ambiente.conexao, diasAntes(hoje, 30));
    return manifestaLinhas(c, ids, kConfirmacao, false);
}

// The return value of manifestaLinha is ignored, so the stop flag does not end this pass. Every
// row listed is counted as sent.
int passeCiencia(ContextoManifestacao& c, std::string_view cnpj, std::chrono::year_month_day hoje) {
    if (!c.ambiente.config.Processamento.ManifestoCiencia) return 0;
    int enviadas = 0;
    for (const LinhaManifesto& l :
         manifestosSemCiencia(c.ambiente.conexao, cnpj, diasAntes(hoje, 1))) {
        manifestaLinha(c, kCiencia, l.chave.cnpjDestinatario, l.chave.chave, l.idNota, "");
        ++enviadas;
    }
    return enviadas;
}

}  // namespace fiscora
