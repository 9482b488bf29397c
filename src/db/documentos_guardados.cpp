// The statements shared by the three document stores. Table and column
// names come from the fixed definitions below, never from data.

#include "db/documentos_guardados.h"

namespace fiscora {
namespace {

// Names one store's header, file and item tables and its key, number, status and printout columns.
// The two CNPJ roles swap between entry and exit notes.
struct TabelasAcervo {
    const char* cabecalho;
    const char* arquivos;
    const char* itens;
    const char* id;
    const char* numero;
    const char* situacao;
    const char* pdf;
    const char* cnpjDoLog;        // whose name a deletion's log row carries
    const char* cnpjDosArquivos;  // whose name the exported files carry
};

// Any value other than Entrada or Saida falls through to the CT-e names, whose item table holds
// the carried notes.
const TabelasAcervo& tabelas(Acervo acervo) {
    static const TabelasAcervo kEntrada{"snfetne", "snfetnef", "snfetnei", "id_nota", "nr_nota",
                                        "st_nfe",  "df_danfe", "nr_cnpjd", "nr_cnpje"};
    static const TabelasAcervo kSaida{"snfetns", "snfetnsf", "snfetnsi", "id_nota", "nr_nota",
                                      "st_nfe",  "df_danfe", "nr_cnpje", "nr_cnpjd"};
    static const TabelasAcervo kCte{"snfetct", "snfetctf", "snfetctn", "id_ct",   "nr_ct",
                                    "st_cte",  "df_dacte", "nr_cnpje", "nr_cnpjd"};
    switch (acervo) {
        case Acervo::Entrada:
            return kEntrada;
        case Acervo::Saida:
            return kSaida;
        case Acervo::CTe:
            break;
    }
    return kCte;
}

// Every non-string value, NULL included, reads as empty.
std::string texto(const Valor& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
}

std::optional<DataHora> data(const Valor& v) {
    if (const auto* d = std::get_if<DataHora>(&v)) return *d;
    return std::nullopt;
}

// documentoExportavel reads this row by position, so the select list must keep the order l[0] to
// l[14]. The LEFT JOINs keep the row when the party or the file row is missing, and f.id then
// comes back NULL.
std::string sqlExportavel(Acervo acervo) {
    const TabelasAcervo& t = tabelas(acervo);
    const std::string id = t.id;
    return "SELECT n." + id + " ID, n." + t.numero +
           " NUMERO, n.nr_chave, n.nr_cnpje, "
           "n.nr_cnpjd, n.nr_protocolo, n.dt_emissao, n.ds_versao, n." +
           t.situacao + " SITUACAO, e.nm_entidade, f." + id + " ARQUIVOS, f.df_xml, f." + t.pdf +
           " PDF, f.df_xmlcan, f.df_xmlcce FROM " + t.cabecalho +
           " n LEFT JOIN snfete e ON "
           "e.nr_cnpj = n." +
           t.cnpjDosArquivos + " LEFT JOIN " + t.arquivos + " f ON f." + id + " = n." + id +
           " WHERE n." + id + " = :id";
}

// condicao is pasted into the statement as it stands, so callers pass only fixed text. A note's
// file table is named by appending "f" to the header, so snfetne becomes snfetnef. CT-e gets its
// own statement because its key, status and printout columns differ and it has no DF_XMLCAN.
std::string sqlImpressao(Acervo acervo, const char* condicao) {
    if (acervo == Acervo::CTe) {
        return std::string(
                   "SELECT c.id_ct ID, c.nr_chave, c.st_cte SITUACAO, f.df_xml, f.df_dacte "
                   "FROM snfetct c LEFT JOIN snfetctf f ON (f.id_ct = c.id_ct) WHERE ") +
               condicao;
    }
    const std::string t = tabelas(acervo).cabecalho;
    return "SELECT n.id_nota ID, n.nr_chave, n.st_nfe SITUACAO, f.df_xml, f.df_danfe, f.df_xmlcan "
           "FROM " +
           t + " n LEFT JOIN " + t + "f f ON (f.id_nota = n.id_nota) WHERE " + condicao;
}

// Only the first row counts. Columns are found by name, so their order in the statement does not
// matter. For a CT-e, xmlCancelamento stays empty because its statement does not select that
// column.
std::optional<ArquivosImpressao> leImpressao(Conexao& conexao, Acervo acervo,
                                             const std::string& sql, const Parametros& parametros) {
    const Resultado r = conexao.consulta(sql, parametros);
    if (r.linhas.empty()) return std::nullopt;
    const auto& linha = r.linhas.front();
    ArquivosImpressao a;
    a.id = inteiroDe(linha[r.coluna("ID")]);
    a.chave = bytesDe(linha[r.coluna("NR_CHAVE")]);
    a.situacao = inteiroDe(linha[r.coluna("SITUACAO")]);
    a.xml = bytesDe(linha[r.coluna("DF_XML")]);
    a.pdf = bytesDe(linha[r.coluna(acervo == Acervo::CTe ? "DF_DACTE" : "DF_DANFE")]);
    if (acervo != Acervo::CTe) a.xmlCancelamento = bytesDe(linha[r.coluna("DF_XMLCAN")]);
    return a;
}

}  // namespace

// The party is joined through cnpjDoLog, which is the recipient for an entry note and the issuer
// otherwise. A missing row leaves every field at its default, and a NULL number stays 0.
ResumoDocumento resumoDoDocumento(Conexao& conexao, Acervo acervo, std::int64_t id) {
    const TabelasAcervo& t = tabelas(acervo);
    const Resultado r = conexao.consulta(
        std::string("SELECT n.nr_chave, n.") + t.numero +
            ", n.ds_serie, n.dt_emissao, e.nm_entidade FROM " + t.cabecalho +
            " n LEFT JOIN snfete e ON e.nr_cnpj = n." + t.cnpjDoLog + " WHERE n." + t.id + " = :id",
        {{"id", id}});
    ResumoDocumento resumo;
    if (!r.linhas.empty()) {
        const auto& l = r.linhas.front();
        resumo.chave = texto(l[0]);
        if (const auto* n = std::get_if<std::int64_t>(&l[1])) resumo.numero = *n;
        resumo.serie = texto(l[2]);
        resumo.emissao = data(l[3]);
        resumo.nome = texto(l[4]);
    }
    return resumo;
}

// Runs in the caller's work. It must precede apagaCabecalho, since the schema gives the file and
// item tables foreign keys to the header row.
void apagaArquivoEItens(Conexao& conexao, Acervo acervo, std::int64_t id) {
    const TabelasAcervo& t = tabelas(acervo);
    const Parametros parametros{{"id", id}};
    conexao.executa(std::string("DELETE FROM ") + t.arquivos + " WHERE " + t.id + " = :id",
                    parametros);
    conexao.executa(std::string("DELETE FROM ") + t.itens + " WHERE " + t.id + " = :id",
                    parametros);
}

void apagaCabecalho(Conexao& conexao, Acervo acervo, std::int64_t id) {
    const TabelasAcervo& t = tabelas(acervo);
    conexao.executa(std::string("DELETE FROM ") + t.cabecalho + " WHERE " + t.id + " = :id",
                    {{"id", id}});
}

// The range is half-open, so months given as first-day bounds cover each document once. Equal
// issue times are ordered by identifier, which keeps the order stable.
std::vector<std::int64_t> documentosEmitidosEntre(Conexao& conexao, Acervo acervo,
                                                  const DataHora& de, const DataHora& ate) {
    const TabelasAcervo& t = tabelas(acervo);
    const Resultado r = conexao.consulta(std::string("SELECT ") + t.id + " FROM " + t.cabecalho +
                                             " WHERE dt_emissao >= :de AND dt_emissao < :ate "
                                             "ORDER BY dt_emissao, " +
                                             t.id,
                                         {{"de", de}, {"ate", ate}});
    std::vector<std::int64_t> ids;
    ids.reserve(r.linhas.size());
    for (const auto& linha : r.linhas) ids.push_back(inteiroDe(linha[0]));
    return ids;
}

// Runs one UPDATE per identifier inside emTransacao; an empty list executes nothing.
void marcaExportados(Conexao& conexao, Acervo acervo, const std::vector<std::int64_t>& ids) {
    const TabelasAcervo& t = tabelas(acervo);
    const std::string sql =
        std::string("UPDATE ") + t.cabecalho + " SET fg_exp = 'S' WHERE " + t.id + " = :id";
    emTransacao(conexao, [&] {
        for (const std::int64_t id : ids) conexao.executa(sql, {{"id", id}});
    });
}

std::optional<DocumentoExportavel> documentoExportavel(Conexao& conexao, Acervo acervo,
                                                       std::int64_t id) {
    // The three statements are built once, on the first call. They are indexed by the enum's
    // integer value, so their order must follow Acervo's underlying values.
    static const std::string sql[] = {sqlExportavel(Acervo::Entrada), sqlExportavel(Acervo::Saida),
                                      sqlExportavel(Acervo::CTe)};
    const Resultado r = conexao.consulta(sql[static_cast<int>(acervo)], {{"id", id}});
    if (r.linhas.empty()) return std::nullopt;
    const auto& l = r.linhas.front();
    DocumentoExportavel d;
    d.id = inteiroDe(l[0]);
    d.numero = inteiroDe(l[1]);
    d.chave = bytesDe(l[2]);
    d.cnpjEmitente = bytesDe(l[3]);
    d.cnpjDestinatario = bytesDe(l[4]);
    d.protocolo = bytesDe(l[5]);
    d.emissao = data(l[6]);
    d.versao = bytesDe(l[7]);
    d.situacao = inteiroDe(l[8]);
    d.nomeParte = bytesDe(l[9]);
    // Column 10 is the file table's key, which is NULL exactly when the LEFT JOIN found no file
    // row.
    d.temArquivos = !std::holds_alternative<Nulo>(l[10]);
    d.xml = bytesDe(l[11]);
    d.pdf = bytesDe(l[12]);
    d.xmlCancelamento = bytesDe(l[13]);
    d.xmlCartaCorrecao = bytesDe(l[14]);
    return d;
}

// The table alias differs by store, c for CT-e and n for notes, so the condition is chosen to
// match sqlImpressao.
std::optional<ArquivosImpressao> arquivosParaImpressao(Conexao& conexao, Acervo acervo,
                                                       std::int64_t id) {
    return leImpressao(
        conexao, acervo,
        sqlImpressao(acervo, acervo == Acervo::CTe ? "c.id_ct = :id" : "n.id_nota = :id"),
        {{"id", id}});
}

// Like arquivosParaImpressao, but it finds the row by access key; with several rows, leImpressao
// takes the first.
std::optional<ArquivosImpressao> arquivosParaImpressaoPorChave(Conexao& conexao, Acervo acervo,
                                                               std::string_view chave) {
    return leImpressao(
        conexao, acervo,
        sqlImpressao(acervo, acervo == Acervo::CTe ? "c.nr_chave = :chave" : "n.nr_chave = :chave"),
        {{"chave", std::string(chave)}});
}

}  // namespace fiscora
