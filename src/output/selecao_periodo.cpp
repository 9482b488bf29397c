#include "output/selecao_periodo.h"

#include <string>

namespace fiscora {

std::vector<std::int64_t> documentosDoPeriodo(Conexao& conexao, Acervo acervo,
                                              std::chrono::year_month_day de,
                                              std::chrono::year_month_day ate) {
    const char* sql =
        acervo == Acervo::Entrada ? "SELECT id_nota FROM snfetne WHERE dt_emissao >= :de AND "
                                    "dt_emissao < :ate ORDER BY dt_emissao, id_nota"
        : acervo == Acervo::Saida ? "SELECT id_nota FROM snfetns WHERE dt_emissao >= :de AND "
                                    "dt_emissao < :ate ORDER BY dt_emissao, id_nota"
                                  : "SELECT id_ct FROM snfetct WHERE dt_emissao >= :de AND "
                                    "dt_emissao < :ate ORDER BY dt_emissao, id_ct";
    // The day after the last one: an issue time on that day still counts.
    const std::chrono::year_month_day seguinte{std::chrono::sys_days(ate) + std::chrono::days(1)};
    const Resultado r =
        conexao.consulta(sql, {{"de", dataHoraDoDia(de)}, {"ate", dataHoraDoDia(seguinte)}});
    std::vector<std::int64_t> ids;
    ids.reserve(r.linhas.size());
    for (const auto& linha : r.linhas) ids.push_back(inteiroDe(linha[0]));
    return ids;
}

}  // namespace fiscora
