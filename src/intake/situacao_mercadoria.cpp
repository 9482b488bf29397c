/*
 * Writes one goods-receipt status to every listed entry note inside a single transaction, deciding
 * per call whether the receipt date moves to hoje.
 */
#include "intake/situacao_mercadoria.h"

#include "db/notas_fiscais.h"

namespace fiscora {

void gravaSituacaoMercadoria(Conexao& conexao, const std::vector<Valor>& ids,
                             const std::string& situacao, const DataHora& hoje) {
    emTransacao(conexao, [&] {
        for (const Valor& id : ids) {
            // Ids that are not integers, or are 0, are passed over without failing the batch.
            if (!std::holds_alternative<std::int64_t>(id) || std::get<std::int64_t>(id) == 0) {
                continue;
            }
            // One note keeps its receipt date unless it becomes "R".
            const bool comData = situacao == "R" || ids.size() > 1;
            atualizaSituacaoMercadoria(conexao, std::get<std::int64_t>(id), situacao,
                                       comData ? std::optional<DataHora>(hoje) : std::nullopt);
        }
    });
}

}  // namespace fiscora
