// The statements that read and write a document's stored texts.
#include "db/arquivos_documento.h"

namespace fiscora {
namespace {

// Binds :id, runs the query and returns the first column of the first row as bytes; no row gives
// an empty string, and any further rows are ignored.
std::string colunaDe(Conexao& conexao, const std::string& sql, std::int64_t id) {
    const Resultado r = conexao.consulta(sql, {{"id", id}});
    return r.linhas.empty() ? std::string() : bytesDe(r.linhas.front()[0]);
}

// The files table of the notes of one side.
const char* tabelaArquivos(Acervo lado) {
    // Every side other than Saida, CTe included, maps to the entry notes' table, so callers pass
    // only Entrada or Saida.
    return lado == Acervo::Saida ? "snfetnsf" : "snfetnef";
}

}  // namespace

std::string xmlDocumento(Conexao& conexao, Acervo acervo, std::int64_t id) {
    // CT-e files are keyed by id_ct in snfetctf, and notes by id_nota in their side's files table.
    return colunaDe(conexao,
                    acervo == Acervo::CTe ? "SELECT df_xml FROM snfetctf WHERE id_ct = :id"
                                          : std::string("SELECT df_xml FROM ") +
                                                tabelaArquivos(acervo) + " WHERE id_nota = :id",
                    id);
}

std::string respostaProtocolo(Conexao& conexao, Acervo acervo, std::int64_t id) {
    // The protocol is read from the document's own table rather than its files table, unlike the
    // XML texts.
    return colunaDe(conexao,
                    acervo == Acervo::CTe ? "SELECT ds_protocolo FROM snfetct WHERE id_ct = :id"
                    : acervo == Acervo::Saida
                        ? "SELECT ds_protocolo FROM snfetns WHERE id_nota = :id"
                        : "SELECT ds_protocolo FROM snfetne WHERE id_nota = :id",
                    id);
}

std::string xmlCancelamento(Conexao& conexao, Acervo lado, std::int64_t idNota) {
    return colunaDe(
        conexao,
        std::string("SELECT df_xmlcan FROM ") + tabelaArquivos(lado) + " WHERE id_nota = :id",
        idNota);
}

// Same query shape as xmlCancelamento; only the column read differs.
std::string xmlCartaCorrecao(Conexao& conexao, Acervo lado, std::int64_t idNota) {
    return colunaDe(
        conexao,
        std::string("SELECT df_xmlcce FROM ") + tabelaArquivos(lado) + " WHERE id_nota = :id",
        idNota);
}

// Of the texts read here, only the cancellation has a writer; it updates an existing files row and
// never inserts one.
void gravaXmlCancelamento(Conexao& conexao, Acervo lado, std::int64_t idNota,
                          std::string_view xml) {
    conexao.executa(
        std::string("UPDATE ") + tabelaArquivos(lado) + " SET df_xmlcan = :xml WHERE id_nota = :id",
        {{"xml", Binario{std::string(xml)}}, {"id", idNota}});
}

}  // namespace fiscora
