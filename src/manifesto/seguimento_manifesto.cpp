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
    manifestaLinhas(c, linhas, kSemManifestacao, false);
    if (p.ManifestoCiencia) manifestaLinhas(c, linhas, kCiencia, false);
    if (p.ManifestoConfOpe) manifestaLinhas(c, linhas, kConfirmacao, false);
    if (c.ambiente.config.Integracao.ConfOpeRec) {
        confirmaRecebidas(c, diaLocal(c.agora()));
    }
}

int confirmaRecebidas(ContextoManifestacao& c, std::chrono::year_month_day hoje) {
    // The age limit is a bound date: the same statement on every engine.
    const Resultado linhas = c.ambiente.conexao.consulta(
        "SELECT id_nota FROM snfetnm WHERE st_manifesto IN (0, 4) AND nr_chave IN ("
        "SELECT snfetne.nr_chave FROM snfetne WHERE snfetne.nr_chave = snfetnm.nr_chave "
        "AND snfetne.st_manifesto IN (0, 4) AND snfetne.dt_recmerc IS NOT NULL "
        "AND snfetne.dt_emissao >= :limite) ORDER BY id_nota",
        {{"limite", dataHoraDoDia(diasAntes(hoje, 30))}});
    std::vector<std::int64_t> ids;
    for (const auto& l : linhas.linhas) ids.push_back(inteiroDe(l[0]));
    return manifestaLinhas(c, ids, kConfirmacao, false);
}

int passeCiencia(ContextoManifestacao& c, std::string_view cnpj, std::chrono::year_month_day hoje) {
    if (!c.ambiente.config.Processamento.ManifestoCiencia) return 0;
    const Resultado linhas = c.ambiente.conexao.consulta(
        "SELECT id_nota, nr_chave, nr_cnpjd FROM snfetnm WHERE nr_cnpjd = :cnpj "
        "AND dt_proc >= :desde AND COALESCE(fg_ciencia, 'N') = 'N' ORDER BY id_nota",
        {{"cnpj", std::string(cnpj)}, {"desde", dataHoraDoDia(diasAntes(hoje, 1))}});
    int enviadas = 0;
    for (const auto& l : linhas.linhas) {
        manifestaLinha(c, kCiencia, bytesDe(l[2]), bytesDe(l[1]), inteiroDe(l[0]), "");
        ++enviadas;
    }
    return enviadas;
}

}  // namespace fiscora
