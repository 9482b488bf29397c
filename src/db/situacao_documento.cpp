// The statements of a document's consultation of SEFAZ.
#include "db/situacao_documento.h"

namespace fiscora {
namespace {

// Empty text is bound as NULL, so a missing answer or protocol number is stored as NULL, not as an
// empty string.
Valor textoOuNulo(const std::string& t) {
    if (t.empty()) return Nulo{};
    return t;
}

// A row of id, key, number, series, emission, status, version, state and
// the other party's CNPJ (when selected).
NotaAConsultar notaDaLinha(const std::vector<Valor>& l) {
    NotaAConsultar n;
    n.id = inteiroDe(l[0]);
    n.chave = bytesDe(l[1]);
    n.numero = inteiroDe(l[2]);
    n.serie = bytesDe(l[3]);
    // A NULL or non-date emission leaves emissao unset.
    if (const auto* d = std::get_if<DataHora>(&l[4])) n.emissao = *d;
    n.situacao = inteiroDe(l[5]);
    // Index 7 is cd_uf from the LEFT JOIN with snfete; with no matching registration it is NULL,
    // which bytesDe turns into an empty string.
    n.uf = bytesDe(l[7]);
    // Only notaAConsultar selects a ninth column, so the notes from notasEntradaEmitidasApos keep
    // an empty cnpj.
    if (l.size() > 8) n.cnpj = bytesDe(l[8]);
    return n;
}

}  // namespace

std::optional<NotaAConsultar> notaAConsultar(Conexao& conexao, Acervo lado, std::int64_t idNota) {
    // Exit notes join snfete on the recipient nr_cnpjd, entry notes on nr_cnpje; that same column
    // fills cnpj.
    const Resultado r = conexao.consulta(
        lado == Acervo::Saida
            ? "SELECT id_nota, nr_chave, nr_nota, ds_serie, dt_emissao, st_nfe, ds_versao, "
              "cd_uf, nr_cnpjd FROM snfetns LEFT JOIN snfete ON nr_cnpj = nr_cnpjd "
              "WHERE id_nota = :idNota"
            : "SELECT id_nota, nr_chave, nr_nota, ds_serie, dt_emissao, st_nfe, ds_versao, "
              "cd_uf, nr_cnpje FROM snfetne LEFT JOIN snfete ON nr_cnpj = nr_cnpje "
              "WHERE id_nota = :idNota",
        {{"idNota", idNota}});
    if (r.linhas.empty()) return std::nullopt;
    return notaDaLinha(r.linhas.front());
}

std::vector<NotaAConsultar> notasEntradaEmitidasApos(Conexao& conexao,
                                                     std::chrono::year_month_day limite) {
    // The bound limit is midnight at the start of limite's day, so a note emitted exactly then is
    // left out and one emitted a second later is included.
    const Resultado r = conexao.consulta(
        "SELECT id_nota, nr_chave, nr_nota, ds_serie, dt_emissao, st_nfe, ds_versao, cd_uf "
        "FROM snfetne LEFT JOIN snfete ON nr_cnpj = nr_cnpje WHERE dt_emissao > :limite",
        {{"limite", dataHoraDoDia(limite)}});
    std::vector<NotaAConsultar> notas;
    notas.reserve(r.linhas.size());
    for (const auto& l : r.linhas) notas.push_back(notaDaLinha(l));
    return notas;
}

// Empty answer or number overwrite the stored columns with NULL, unlike the entry-note version.
void gravaProtocoloNotaSaida(Conexao& conexao, std::int64_t idNota, const ProtocoloGravado& p) {
    conexao.executa(
        "UPDATE snfetns SET ds_protocolo = :resposta, st_nfe = :st, nr_protocolo = :protocolo "
        "WHERE id_nota = :id",
        {{"resposta", textoOuNulo(p.resposta)},
         {"st", p.situacao},
         {"protocolo", textoOuNulo(p.numero)},
         {"id", idNota}});
}

void gravaProtocoloNotaEntrada(Conexao& conexao, std::int64_t idNota, const ProtocoloGravado& p) {
    // With no protocol number the stored answer and protocol are left untouched, so such a
    // response never erases an earlier protocol.
    if (p.numero.empty()) {
        conexao.executa("UPDATE snfetne SET st_nfe = :st WHERE id_nota = :id",
                        {{"st", p.situacao}, {"id", idNota}});
    } else {
        conexao.executa(
            "UPDATE snfetne SET st_nfe = :st, ds_protocolo = :resposta, nr_protocolo = :protocolo "
            "WHERE id_nota = :id",
            {{"st", p.situacao},
             {"resposta", textoOuNulo(p.resposta)},
             {"protocolo", p.numero},
             {"id", idNota}});
    }
}

void gravaProtocoloCTe(Conexao& conexao, std::int64_t idCT, const ProtocoloGravado& p) {
    conexao.executa(
        "UPDATE snfetct SET ds_protocolo = :resposta, st_cte = :st, "
        "nr_protocolo = :protocolo WHERE id_ct = :id",
        {{"resposta", textoOuNulo(p.resposta)},
         {"st", p.situacao},
         {"protocolo", textoOuNulo(p.numero)},
         {"id", idCT}});
}

void marcaNotaEntradaCancelada(Conexao& conexao, std::int64_t idNota, std::string_view chave) {
    emTransacao(conexao, [&] {
        conexao.executa("UPDATE snfetne SET st_nfe = 101 WHERE id_nota = :id", {{"id", idNota}});
        // Every manifest row with this key is set to 3; when none matches, only the note's status
        // changes.
        conexao.executa("UPDATE snfetnm SET st_nfe = 3 WHERE nr_chave = :chave",
                        {{"chave", std::string(chave)}});
    });
}

}  // namespace fiscora
