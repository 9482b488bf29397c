#include "intake/situacao_mercadoria.h"

namespace fiscora {

void gravaSituacaoMercadoria(Conexao& conexao, const std::vector<Valor>& ids,
                             const std::string& situacao, const DataHora& hoje) {
    emTransacao(conexao, [&] {
        for (const Valor& id : ids) {
            if (!std::holds_alternative<std::int64_t>(id) || std::get<std::int64_t>(id) == 0) {
                continue;
            }
            if (situacao == "R" || ids.size() > 1) {
                conexao.executa(
                    "UPDATE snfetne SET fg_ent = :fg_ent, dt_recmerc = :dt_recmerc "
                    "WHERE id_nota = :id_nota",
                    {{"fg_ent", situacao}, {"dt_recmerc", hoje}, {"id_nota", id}});
            } else {
                conexao.executa("UPDATE snfetne SET fg_ent = :fg_ent WHERE id_nota = :id_nota",
                                {{"fg_ent", situacao}, {"id_nota", id}});
            }
        }
    });
}

}  // namespace fiscora
