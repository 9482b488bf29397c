// The CT-e store's statements.

#include "db/conhecimentos_cte.h"

#include "db/identificador.h"

namespace fiscora {
namespace {

// TP_NOTA: the store of the note a CT-e row names.
std::string tipoNota(Acervo lado) {
    // Every side other than Saida maps to "E".
    return lado == Acervo::Saida ? "S" : "E";
}

}  // namespace

// Looks the CT-e up by issuer CNPJ, number and series together. It is on file when at least one
// row comes back.
bool cteNoArquivo(Conexao& conexao, const std::string& cnpjEmitente, std::int64_t numero,
                  const std::string& serie) {
    const Resultado r = conexao.consulta(
        "SELECT nr_ct FROM snfetct WHERE nr_cnpje = :nr_cnpje AND nr_ct = :nr_ct "
        "AND ds_serie = :ds_serie",
        {{"nr_cnpje", cnpjEmitente}, {"nr_ct", numero}, {"ds_serie", serie}});
    return !r.linhas.empty();
}

bool chaveCTeNoArquivo(Conexao& conexao, const std::string& chave) {
    // Looks the CT-e up by its access key alone. Any count above 0 means it is on file.
    return conexao.inteiro("SELECT COUNT(*) FROM snfetct WHERE nr_chave = :nr_chave",
                           {{"nr_chave", chave}}) > 0;
}

std::int64_t insereCTe(Conexao& conexao, const Parametros& colunas) {
    // Passes the table, its key column and the generator name. The id returned is the idCT that
    // insereArquivoCTe and insereNotaDoCTe take.
    return insereComIdentificador(conexao, "snfetct", "id_ct", "gn_snfetct_id_ct", colunas);
}

void insereArquivoCTe(Conexao& conexao, std::int64_t idCT, const std::string& bytes) {
    // The XML is wrapped in Binario so that it is bound as bytes, not as text.
    conexao.executa("INSERT INTO snfetctf (id_ct, df_xml) VALUES (:id_ct, :df_xml)",
                    {{"id_ct", idCT}, {"df_xml", Binario{bytes}}});
}

void insereNotaDoCTe(Conexao& conexao, std::int64_t idCT, const NotaDoCTe& nota) {
    conexao.executa(
        "INSERT INTO snfetctn (id_ct, sq_nota, tp_nota, id_nota, nr_chave) "
        "VALUES (:id_ct, :sq_nota, :tp_nota, :id_nota, :nr_chave)",
        {{"id_ct", idCT},
         {"sq_nota", nota.sequencia},
         {"tp_nota", nota.lado ? Valor{tipoNota(*nota.lado)} : Valor{Nulo{}}},
         {"id_nota", nota.idNota ? Valor{*nota.idNota} : Valor{Nulo{}}},
         {"nr_chave", nota.chave}});
}

std::optional<std::int64_t> cteDaNota(Conexao& conexao, Acervo lado, std::int64_t idNota) {
    const Resultado r = conexao.consulta(
        "SELECT c.id_ct FROM snfetctn n JOIN snfetct c ON c.id_ct = n.id_ct "
        "WHERE n.tp_nota = :tipo AND n.id_nota = :id ORDER BY n.id_ct, n.sq_nota",
        {{"tipo", tipoNota(lado)}, {"id", idNota}});
    if (r.linhas.empty()) return std::nullopt;
    return inteiroDe(r.linhas.front()[0]);
}

}  // namespace fiscora
