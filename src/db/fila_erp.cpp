// The statements of the ERP's manifestation queue.
#include "db/fila_erp.h"

#include <utility>

namespace fiscora {

std::vector<PedidoIntegracao> pedidosPendentes(Conexao& conexao) {
    std::vector<PedidoIntegracao> pedidos;
    // The column order of this SELECT fixes the indexes read below, from linha[0] (id_nota) to
    // linha[5] (ds_just). Adding or moving a column means renumbering them.
    for (const auto& linha :
         conexao
             .consulta("SELECT id_nota, nr_chave, nr_cnpje, tp_evento, cd_orgao, ds_just "
                       "FROM snfetnmqlv WHERE cd_cstat = 999 ORDER BY id_nota")
             .linhas) {
        PedidoIntegracao p;
        p.id = inteiroDe(linha[0]);
        p.chave = bytesDe(linha[1]);
        p.cnpj = bytesDe(linha[2]);
        p.evento = static_cast<int>(inteiroDe(linha[3]));
        p.orgao = static_cast<int>(inteiroDe(linha[4]));
        p.justificativa = bytesDe(linha[5]);
        pedidos.push_back(std::move(p));
    }
    return pedidos;
}

void respondePedido(Conexao& conexao, std::int64_t id, std::int64_t cStat,
                    const std::string& motivo) {
    emTransacao(conexao, [&] {
        // Once cd_cstat is no longer 999, the request drops out of pedidosPendentes, so each
        // answered request is read only once.
        conexao.executa(
            "UPDATE snfetnmqlv SET cd_cstat = :cstat, ds_motivo = :motivo WHERE id_nota = :id",
            {{"cstat", cStat}, {"motivo", motivo}, {"id", id}});
    });
}

long long removePedidosRegistrados(Conexao& conexao) {
    return emTransacao(conexao, [&] {
        // Requests answered with any other status stay in the table for the ERP to see, but they
        // are not picked up again.
        return conexao.executa("DELETE FROM snfetnmqlv WHERE cd_cstat IN (135, 136, 573)");
    });
}

}  // namespace fiscora
