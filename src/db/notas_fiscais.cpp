// The NF-e stores' statements. Table and column names come from the fixed
// tables below, never from data; every value is bound.

#include "db/notas_fiscais.h"

#include "db/identificador.h"

namespace fiscora {
namespace {

// Names of one side's tables: the note header, the table of XML files, the items, and the
// identifier generator the header's inserts use.
struct TabelasNota {
    const char* cabecalho;
    const char* arquivo;
    const char* itens;
    const char* gerador;
};

// Any side other than Saida gets the incoming tables.
TabelasNota tabelas(Acervo lado) {
    if (lado == Acervo::Saida) return {"snfetns", "snfetnsf", "snfetnsi", "gn_snfetns_id_nota"};
    return {"snfetne", "snfetnef", "snfetnei", "gn_snfetne_id_nota"};
}

const char* colunaEvento(EventoArquivado evento) {
    // Any event other than Cancelamento maps to the correction-letter column.
    return evento == EventoArquivado::Cancelamento ? "df_xmlcan" : "df_xmlcce";
}

// Only the parameter names are used, in order. For example, the names id_nota and nr_item give
// "INSERT INTO t (id_nota, nr_item) VALUES (:id_nota, :nr_item)".
std::string sqlInsere(std::string_view tabela, const Parametros& colunas) {
    std::string nomes, valores;
    for (const auto& [nome, valor] : colunas) {
        if (!nomes.empty()) {
            nomes += ", ";
            valores += ", ";
        }
        nomes += nome;
        valores += ":" + nome;
    }
    return "INSERT INTO " + std::string(tabela) + " (" + nomes + ") VALUES (" + valores + ")";
}

}  // namespace

std::optional<std::int64_t> notaDaChave(Conexao& conexao, Acervo lado, const std::string& chave) {
    // Returns the lowest ID_NOTA of the key. A first value that is not an int64 also gives
    // nullopt.
    const Resultado r =
        conexao.consulta(std::string("SELECT id_nota FROM ") + tabelas(lado).cabecalho +
                             " WHERE nr_chave = :nr_chave ORDER BY id_nota",
                         {{"nr_chave", chave}});
    if (r.linhas.empty()) return std::nullopt;
    const auto* id = std::get_if<std::int64_t>(&r.linhas.front().front());
    if (id == nullptr) return std::nullopt;
    return *id;
}

bool chaveNotaNoArquivo(Conexao& conexao, Acervo lado, const std::string& chave) {
    return conexao.inteiro(std::string("SELECT COUNT(*) FROM ") + tabelas(lado).cabecalho +
                               " WHERE nr_chave = :chave",
                           {{"chave", chave}}) > 0;
}

std::optional<NotaNumerada> notaDoNumero(Conexao& conexao, Acervo lado,
                                         const std::string& cnpjEmitente, std::int64_t numero,
                                         const std::string& serie) {
    const Resultado r = conexao.consulta(
        std::string("SELECT nr_nota, st_nfe, id_nota FROM ") + tabelas(lado).cabecalho +
            " WHERE nr_cnpje = :cnpj AND nr_nota = :nota AND ds_serie = :serie",
        {{"cnpj", cnpjEmitente}, {"nota", numero}, {"serie", serie}});
    if (r.linhas.empty()) return std::nullopt;
    // Reads only the first row: ID_NOTA from column 2 and ST_NFE from column 1.
    return NotaNumerada{inteiroDe(r.linhas.front()[2]), inteiroDe(r.linhas.front()[1])};
}

std::int64_t insereNota(Conexao& conexao, Acervo lado, const Parametros& colunas) {
    const TabelasNota t = tabelas(lado);
    return insereComIdentificador(conexao, t.cabecalho, "id_nota", t.gerador, colunas);
}

void marcaNotaCancelada(Conexao& conexao, Acervo lado, std::int64_t idNota) {
    // Uses 101, the same cancelled status that gravaManifestoCancelado writes on incoming notes.
    conexao.executa(std::string("UPDATE ") + tabelas(lado).cabecalho +
                        " SET st_nfe = 101 WHERE id_nota = :id_nota",
                    {{"id_nota", idNota}});
}

std::optional<std::string> arquivoDaNota(Conexao& conexao, Acervo lado, std::int64_t idNota) {
    const Resultado r = conexao.consulta(
        std::string("SELECT df_xml FROM ") + tabelas(lado).arquivo + " WHERE id_nota = :id",
        {{"id", idNota}});
    // Nullopt only when the note has no file row. A row that exists is read through bytesDe
    // whatever DF_XML holds.
    if (r.linhas.empty()) return std::nullopt;
    return bytesDe(r.linhas.front()[0]);
}

void insereArquivoNota(Conexao& conexao, Acervo lado, std::int64_t idNota,
                       const std::string& bytes) {
    // The bytes are bound as Binario, not as text.
    conexao.executa(std::string("INSERT INTO ") + tabelas(lado).arquivo +
                        " (id_nota, df_xml) VALUES (:id, :xml)",
                    {{"id", idNota}, {"xml", Binario{bytes}}});
}

void atualizaArquivoNota(Conexao& conexao, Acervo lado, std::int64_t idNota,
                         const std::string& bytes) {
    conexao.executa(
        std::string("UPDATE ") + tabelas(lado).arquivo + " SET df_xml = :xml WHERE id_nota = :id",
        {{"id", idNota}, {"xml", Binario{bytes}}});
}

std::optional<std::string> eventoDaNota(Conexao& conexao, Acervo lado, EventoArquivado evento,
                                        std::int64_t idNota) {
    const Resultado r = conexao.consulta(std::string("SELECT ") + colunaEvento(evento) + " FROM " +
                                             tabelas(lado).arquivo + " WHERE id_nota = :id_nota",
                                         {{"id_nota", idNota}});
    if (r.linhas.empty()) return std::nullopt;
    return bytesDe(r.linhas.front().front());
}

void gravaEventoDaNota(Conexao& conexao, Acervo lado, EventoArquivado evento, std::int64_t idNota,
                       const std::string& bytes) {
    const std::string tabela = tabelas(lado).arquivo;
    const std::string coluna = colunaEvento(evento);
    const Parametros arquivo{{"id_nota", idNota}, {"xml", Binario{bytes}}};
    // Counts first, so the event is stored either on the note's existing file row or on a new row
    // holding only ID_NOTA and this column. Both statements use the same bound parameters.
    const bool temLinha =
        conexao.inteiro("SELECT COUNT(*) FROM " + tabela + " WHERE id_nota = :id_nota",
                        {{"id_nota", idNota}}) > 0;
    if (temLinha) {
        conexao.executa("UPDATE " + tabela + " SET " + coluna + " = :xml WHERE id_nota = :id_nota",
                        arquivo);
    } else {
        conexao.executa(
            "INSERT INTO " + tabela + " (id_nota, " + coluna + ") VALUES (:id_nota, :xml)",
            arquivo);
    }
}

std::int64_t contaItensNota(Conexao& conexao, Acervo lado, std::int64_t idNota) {
    return conexao.inteiro(
        std::string("SELECT COUNT(*) FROM ") + tabelas(lado).itens + " WHERE id_nota = :id",
        {{"id", idNota}});
}

void insereItensNota(Conexao& conexao, Acervo lado, const std::vector<Parametros>& itens) {
    if (itens.empty()) return;
    // The SQL is built once from the first item's names, so every item must carry the same names
    // in the same order. An empty list runs nothing.
    const std::string sql = sqlInsere(tabelas(lado).itens, itens.front());
    for (const Parametros& colunas : itens) conexao.executa(sql, colunas);
}

void apagaNota(Conexao& conexao, Acervo lado, std::int64_t idNota) {
    const TabelasNota t = tabelas(lado);
    const Parametros id{{"id", idNota}};
    // The file and item rows go before the header, all in one transaction, so a failure leaves the
    // note whole.
    emTransacao(conexao, [&] {
        conexao.executa(std::string("DELETE FROM ") + t.arquivo + " WHERE id_nota = :id", id);
        conexao.executa(std::string("DELETE FROM ") + t.itens + " WHERE id_nota = :id", id);
        conexao.executa(std::string("DELETE FROM ") + t.cabecalho + " WHERE id_nota = :id", id);
    });
}

void atualizaSituacaoMercadoria(Conexao& conexao, std::int64_t idNota, const std::string& situacao,
                                const std::optional<DataHora>& recebimento) {
    // Without a receipt date only FG_ENT changes, and a stored DT_RECMERC is kept.
    if (recebimento) {
        conexao.executa(
            "UPDATE snfetne SET fg_ent = :fg_ent, dt_recmerc = :dt_recmerc "
            "WHERE id_nota = :id_nota",
            {{"fg_ent", situacao}, {"dt_recmerc", *recebimento}, {"id_nota", idNota}});
    } else {
        conexao.executa("UPDATE snfetne SET fg_ent = :fg_ent WHERE id_nota = :id_nota",
                        {{"fg_ent", situacao}, {"id_nota", idNota}});
    }
}

bool notaTomadaPeloErp(Conexao& conexao, std::int64_t idNota) {
    const Resultado r = conexao.consulta("SELECT fg_proc FROM snfetne WHERE id_nota = :idNota",
                                         {{"idNota", idNota}});
    // A missing row counts as not taken; only an FG_PROC of exactly 'S' gives true.
    return !r.linhas.empty() && bytesDe(r.linhas.front().at(0)) == "S";
}

}  // namespace fiscora
