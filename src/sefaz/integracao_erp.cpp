/*
 * Drains the ERP's manifestation queue. Pending rows are read into memory once, each is sent
 * through manifestaChave, and SEFAZ's numeric status and text are written back to its row in a
 * transaction of its own. A request that fails at any step is logged and keeps status 999, so the
 * next run retries it. Afterwards, rows holding 135, 136 or 573 are deleted, including any left
 * from earlier runs. The optional acompanhamento is told of the start, of each request by its
 * index, and of the end.
 */
#include "sefaz/integracao_erp.h"

#include <charconv>

#include "db/existencia.h"
#include "db/registro_eventos.h"

namespace fiscora {
namespace {

// Accepts only a whole decimal integer. "135" gives 135, while "", " 135", "135a" or a value
// beyond int64 give nullopt, because from_chars either fails or stops before the end.
std::optional<std::int64_t> numero(std::string_view texto) {
    std::int64_t n = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    if (erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
    return n;
}

}  // namespace

ResultadoIntegracao processaFilaIntegracao(ContextoManifestacao& c,
                                           AcompanhamentoIntegracao* acompanhamento) {
    ResultadoIntegracao r;
    Conexao& conexao = c.ambiente.conexao;
    // Without the queue table the result stays all zeros and the tracker is never called.
    if (!ExisteTabela(conexao, "SNFeTNMQLV")) return r;
    // Read once: each pending request is answered once per run, whatever
    // the ERP adds meanwhile.
    std::vector<PedidoIntegracao> pedidos;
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
    r.pendentes = static_cast<int>(pedidos.size());
    if (acompanhamento != nullptr) acompanhamento->iniciaFila(pedidos);
    for (std::size_t i = 0; i < pedidos.size(); ++i) {
        const PedidoIntegracao& pedido = pedidos[i];
        try {
            const ResultadoManifestacao m =
                manifestaChave(c, pedido.cnpj, pedido.chave, pedido.evento, pedido.justificativa);
            const auto cStat = numero(m.cStat);
            if (!cStat) throw std::runtime_error("o SEFAZ não devolveu o resultado do evento.");
            // Cut to 255 bytes before both the UPDATE and the tracker, so both see the same text.
            const std::string motivo = m.xMotivo.substr(0, 255);
            emTransacao(conexao, [&] {
                conexao.executa(
                    "UPDATE snfetnmqlv SET cd_cstat = :cstat, ds_motivo = :motivo "
                    "WHERE id_nota = :id",
                    {{"cstat", *cStat}, {"motivo", motivo}, {"id", pedido.id}});
            });
            ++r.respondidos;
            if (acompanhamento != nullptr) {
                acompanhamento->concluiPedido(i, static_cast<int>(*cStat), motivo);
            }
        } catch (const std::exception& e) {
            // Any exception from sending, reading the status or writing it lands here. The request
            // counts as a failure, not as answered, and the tracker gets no status.
            ++r.falhas;
            EntradaLog entrada;
            entrada.tipoLog = "P";
            entrada.tipoDocumento = "M";
            entrada.numeroNota = pedido.id;
            entrada.chave = pedido.chave;
            entrada.mensagem = std::string("Erro no processamento da lista : ") + e.what();
            GravaLog(conexao, c.ambiente.prompt, entrada, c.ambiente.isGerouLog);
            if (acompanhamento != nullptr) acompanhamento->concluiPedido(i, std::nullopt, e.what());
        }
    }
    // A failed delete is ignored and removidos stays 0. The registered rows remain, and the next
    // run's DELETE removes them.
    try {
        r.removidos = static_cast<int>(emTransacao(conexao, [&] {
            return conexao.executa("DELETE FROM snfetnmqlv WHERE cd_cstat IN (135, 136, 573)");
        }));
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): kept for the next run
    }
    if (acompanhamento != nullptr) acompanhamento->encerraFila();
    return r;
}

}  // namespace fiscora
