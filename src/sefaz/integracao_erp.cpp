#include "sefaz/integracao_erp.h"

#include <charconv>

#include "db/existencia.h"
#include "db/registro_eventos.h"

namespace fiscora {
namespace {

std::optional<std::int64_t> numero(std::string_view texto) {
    std::int64_t n = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    if (erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
    return n;
}

}  // namespace

ResultadoIntegracao processaFilaIntegracao(ContextoManifestacao& c) {
    ResultadoIntegracao r;
    Conexao& conexao = c.ambiente.conexao;
    if (!ExisteTabela(conexao, "SNFeTNMQLV")) return r;
    // Read once: each pending request is answered once per run, whatever
    // the ERP adds meanwhile.
    const Resultado fila = conexao.consulta(
        "SELECT id_nota, nr_chave, nr_cnpje, tp_evento, ds_just FROM snfetnmqlv "
        "WHERE cd_cstat = 999 ORDER BY id_nota");
    r.pendentes = static_cast<int>(fila.linhas.size());
    for (const auto& pedido : fila.linhas) {
        const std::int64_t id = inteiroDe(pedido[0]);
        const std::string chave = bytesDe(pedido[1]);
        try {
            const ResultadoManifestacao m =
                manifestaChave(c, bytesDe(pedido[2]), chave, static_cast<int>(inteiroDe(pedido[3])),
                               bytesDe(pedido[4]));
            const auto cStat = numero(m.cStat);
            if (!cStat) throw std::runtime_error("o SEFAZ não devolveu o resultado do evento.");
            emTransacao(conexao, [&] {
                conexao.executa(
                    "UPDATE snfetnmqlv SET cd_cstat = :cstat, ds_motivo = :motivo "
                    "WHERE id_nota = :id",
                    {{"cstat", *cStat}, {"motivo", m.xMotivo.substr(0, 255)}, {"id", id}});
            });
            ++r.respondidos;
        } catch (const std::exception& e) {
            ++r.falhas;
            EntradaLog entrada;
            entrada.tipoLog = "P";
            entrada.tipoDocumento = "M";
            entrada.numeroNota = id;
            entrada.chave = chave;
            entrada.mensagem = std::string("Erro no processamento da lista : ") + e.what();
            GravaLog(conexao, c.ambiente.prompt, entrada, c.ambiente.isGerouLog);
        }
    }
    try {
        r.removidos = static_cast<int>(emTransacao(conexao, [&] {
            return conexao.executa("DELETE FROM snfetnmqlv WHERE cd_cstat IN (135, 136, 573)");
        }));
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): kept for the next run
    }
    return r;
}

}  // namespace fiscora
