/*
 * Loads one manifest row and its events. Both public lookups pass a WHERE clause and its parameter
 * to le. le appends the clause to the fixed select, takes the first row by id_nota and copies its
 * columns as text or optional dates. It then runs a second query for that note's events in
 * snfetnme, ordered by id_evento.
 */
#include "eventos_manifesto.h"

#include "formatos.h"

namespace fiscora {
namespace {

// Ends with a newline so the caller's WHERE clause can be appended directly. snfete joins without
// an alias, so the recipient name comes back as NM_ENTIDADE.
constexpr const char* kNota =
    "SELECT snfetnm.id_nota, snfetnm.nr_cnpjd, snfete.nm_entidade, snfetnm.nr_nota, "
    "snfetnm.ds_serie, snfetnm.dt_emissao, snfetnm.dt_proc, snfetnm.vr_total, "
    "snfetnm.nr_cnpje, snfetnm.ds_razaosocial, snfetnm.nr_chave, snfetnm.tp_operacao, "
    "snfetnm.st_nfe, snfetnm.st_manifesto\n"
    "FROM snfetnm\n"
    "LEFT JOIN snfete ON (snfete.nr_cnpj = snfetnm.nr_cnpjd)\n";

// Any value that is not a DataHora, null included, yields no date.
std::optional<DataHora> data(const Valor& v) {
    if (const auto* d = std::get_if<DataHora>(&v)) return *d;
    return std::nullopt;
}

std::optional<NotaManifesto> le(Conexao& conexao, const std::string& condicao,
                                const Parametros& parametros) {
    const Resultado r =
        conexao.consulta(std::string(kNota) + condicao + "\nORDER BY snfetnm.id_nota", parametros);
    // When several rows match, as with one key under more than one recipient, the lowest id_nota
    // wins.
    if (r.linhas.empty()) return std::nullopt;
    const auto& l = r.linhas.front();
    const auto campo = [&](const char* nome) { return textoSimples(l[r.coluna(nome)]); };
    NotaManifesto n;
    // std::stoll throws std::invalid_argument or std::out_of_range if the text is not a number
    // that fits.
    n.idNota = std::stoll(campo("ID_NOTA"));
    n.destinatario = campo("NR_CNPJD");
    n.nomeDestinatario = campo("NM_ENTIDADE");
    n.numero = campo("NR_NOTA");
    n.serie = campo("DS_SERIE");
    n.emissao = data(l[r.coluna("DT_EMISSAO")]);
    n.processamento = data(l[r.coluna("DT_PROC")]);
    n.valorTotal = campo("VR_TOTAL");
    n.emitente = campo("NR_CNPJE");
    n.razaoSocial = campo("DS_RAZAOSOCIAL");
    n.chave = campo("NR_CHAVE");
    n.operacao = campo("TP_OPERACAO");
    n.situacaoNFe = campo("ST_NFE");
    n.manifesto = campo("ST_MANIFESTO");

    // Runs only after the header is found, keyed by the id just read; a note without events keeps
    // an empty list.
    const Resultado h = conexao.consulta(
        "SELECT id_evento, nr_protocolo, dt_evento, dt_proc, tp_operacao, cd_status, ds_motivo\n"
        "FROM snfetnme\nWHERE id_nota = :id_nota\nORDER BY id_evento",
        {{"id_nota", n.idNota}});
    for (const auto& e : h.linhas) {
        const auto c = [&](const char* nome) { return textoSimples(e[h.coluna(nome)]); };
        n.eventos.push_back({c("ID_EVENTO"), c("NR_PROTOCOLO"), data(e[h.coluna("DT_EVENTO")]),
                             data(e[h.coluna("DT_PROC")]), c("TP_OPERACAO"), c("CD_STATUS"),
                             c("DS_MOTIVO")});
    }
    return n;
}

}  // namespace

std::optional<NotaManifesto> notaManifestoPorId(Conexao& conexao, std::int64_t idNota) {
    return le(conexao, "WHERE snfetnm.id_nota = :id_nota", {{"id_nota", idNota}});
}

std::optional<NotaManifesto> notaManifestoPorChave(Conexao& conexao, const std::string& chave) {
    return le(conexao, "WHERE snfetnm.nr_chave = :nr_chave", {{"nr_chave", chave}});
}

}  // namespace fiscora
