/*
 * Answers the ERP's pending manifestation requests kept in table SNFeTNMQLV.
 * processaFilaIntegracao reads the pending list once and checks each request locally with
 * motivoRecusa. It sends the valid ones through manifestaChave and writes back the numeric cStat
 * with a shortened motive. A request that throws is logged instead of answered. At the end the
 * registered requests are removed, and the progress callbacks receive each request's index in the
 * list that was read.
 */
#include "manifesto/integracao_erp.h"

#include <charconv>

#include "db/existencia.h"
#include "db/registro_eventos.h"
#include "fiscal/chave_acesso.h"
#include "intake/notas_destinadas.h"
#include "sefaz/erro_soap.h"
#include "sefaz/evento_manifestacao.h"

namespace fiscora {
namespace {

// Longest motive written back to a request; both local refusals and SEFAZ's xMotivo are cut to it.
constexpr std::size_t kTamanhoMotivo = 255;

// Why the request cannot become an event, in the words of the event's own
// checks; nothing when it can. Only the request's fields are judged: what
// depends on the installation (certificate, addresses) fails at the send
// and leaves the request pending.
std::optional<std::string> motivoRecusa(const PedidoIntegracao& p) {
    if (tipoEventoDoCodigo(p.evento).empty()) {
        return "Código de evento " + std::to_string(p.evento) +
               " desconhecido (1 confirmação, 2 desconhecimento, 3 operação não realizada, "
               "4 ciência).";
    }
    if (!chaveAcessoValida(p.chave)) {
        // Only the first 60 characters of the key are echoed, so a malformed value cannot fill the
        // motive.
        return "Chave de acesso inválida: \"" + p.chave.substr(0, 60) + "\".";
    }
    DadosManifestacao dados;
    dados.tipo = tipoDoCodigo(p.evento);
    dados.cnpjCpf = p.cnpj;
    dados.chNFe = p.chave;
    // The event is built only to run its own checks, so the current time and a zero offset are
    // enough; the built event is discarded, and only a thrown ErroSoap becomes a refusal.
    dados.dhEvento =
        formataDhEvento(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()),
                        std::chrono::minutes{0});
    dados.xJust = p.justificativa;
    try {
        (void)montaEventoManifestacao(dados);
    } catch (const ErroSoap& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// Parses the whole text as a signed integer; empty text, trailing characters or overflow give
// nothing. For example, "135" gives 135 but "135 " gives nothing.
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
    // Without the table there is nothing to answer, and the result is returned untouched.
    if (!existeTabela(conexao, "SNFeTNMQLV")) return r;
    // Read once: each pending request is answered once per run, whatever
    // the ERP adds meanwhile.
    const std::vector<PedidoIntegracao> pedidos = pedidosPendentes(conexao);
    r.pendentes = static_cast<int>(pedidos.size());
    if (acompanhamento != nullptr) acompanhamento->iniciaFila(pedidos);
    auto responde = [&](const PedidoIntegracao& pedido, std::int64_t cStat,
                        const std::string& motivo) {
        respondePedido(conexao, pedido.id, cStat, motivo);
    };
    for (std::size_t i = 0; i < pedidos.size(); ++i) {
        // A stop request is honoured only between requests; the requests not reached get no answer
        // in this run.
        if (c.parar != nullptr && c.parar->load()) break;
        const PedidoIntegracao& pedido = pedidos[i];
        try {
            if (const auto recusa = motivoRecusa(pedido)) {
                const std::string motivo = recusa->substr(0, kTamanhoMotivo);
                // A local refusal never reaches SEFAZ; it is answered with kRecusaLocal and
                // counted both as answered and as refused.
                responde(pedido, kRecusaLocal, motivo);
                ++r.respondidos;
                ++r.recusados;
                if (acompanhamento != nullptr) {
                    acompanhamento->concluiPedido(i, kRecusaLocal, motivo);
                }
                continue;
            }
            const ResultadoManifestacao m =
                manifestaChave(c, pedido.cnpj, pedido.chave, pedido.evento, pedido.justificativa);
            const auto cStat = numero(m.cStat);
            // A missing or non-numeric cStat is treated as a failure, so the request is logged
            // rather than answered with a made-up status.
            if (!cStat) throw std::runtime_error("o SEFAZ não devolveu o resultado do evento.");
            const std::string motivo = m.xMotivo.substr(0, kTamanhoMotivo);
            responde(pedido, *cStat, motivo);
            ++r.respondidos;
            if (acompanhamento != nullptr) {
                acompanhamento->concluiPedido(i, static_cast<int>(*cStat), motivo);
            }
        } catch (const std::exception& e) {
            ++r.falhas;
            EntradaLog entrada;
            entrada.tipoLog = "P";
            entrada.tipoDocumento = "M";
            entrada.numeroNota = pedido.id;
            entrada.chave = pedido.chave;
            entrada.mensagem = std::string("Erro no processamento da lista : ") + e.what();
            gravaLog(conexao, c.ambiente.prompt, entrada, c.ambiente.isGerouLog);
            // The callback gets no status for a failed request, only the exception text.
            if (acompanhamento != nullptr) acompanhamento->concluiPedido(i, std::nullopt, e.what());
        }
    }
    try {
        // Runs after the loop whether or not it was stopped, and the count it returns becomes
        // removidos.
        r.removidos = static_cast<int>(removePedidosRegistrados(conexao));
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): kept for the next run
    }
    if (acompanhamento != nullptr) acompanhamento->encerraFila();
    return r;
}

}  // namespace fiscora
