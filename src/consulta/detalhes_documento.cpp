/*
 * Reads stored documents for the detail views. leDetalheDocumento picks one document kind's
 * header, item and file tables through tabelasDe and runs three queries that share the bound :id.
 * consultaCfop builds one grouped statement whose selected note columns repeat in its GROUP BY. It
 * adds issuer and recipient conditions only when they are given.
 */
#include "consulta/detalhes_documento.h"

#include "consulta/filtros_pesquisa.h"

namespace fiscora {
namespace {

struct Tabelas {
    const char* cabecalho;
    const char* itens;
    const char* arquivos;
    const char* chave;
};

// Sat, like any value outside the enum, leaves the switch and gets the SAT tables from the return
// after it.
Tabelas tabelasDe(DocumentoItens documento) {
    switch (documento) {
        case DocumentoItens::Entrada:
            return {"snfetne", "snfetnei", "snfetnef", "id_nota"};
        case DocumentoItens::Saida:
            return {"snfetns", "snfetnsi", "snfetnsf", "id_nota"};
        case DocumentoItens::Sat:
            break;
    }
    return {"snfetsat", "snfetsati", "snfetsatf", "id_sat"};
}

}  // namespace

// Table names come from the fixed literals of tabelasDe, so only the id is bound. Only the first
// column of the first file row is read; a value that is neither Binario nor text, such as a null,
// leaves xml empty.
DetalheDocumento leDetalheDocumento(Conexao& conexao, DocumentoItens documento, std::int64_t id) {
    const Tabelas t = tabelasDe(documento);
    const Parametros p{{"id", id}};
    DetalheDocumento d;
    d.cabecalho = conexao.consulta(
        std::string("SELECT * FROM ") + t.cabecalho + " WHERE " + t.chave + " = :id", p);
    d.itens = conexao.consulta(
        std::string("SELECT * FROM ") + t.itens + " WHERE " + t.chave + " = :id ORDER BY nr_item",
        p);
    const Resultado xml = conexao.consulta(
        std::string("SELECT df_xml FROM ") + t.arquivos + " WHERE " + t.chave + " = :id", p);
    if (!xml.linhas.empty()) {
        const Valor& v = xml.linhas.front().front();
        if (const auto* b = std::get_if<Binario>(&v)) d.xml = b->bytes;
        if (const auto* s = std::get_if<std::string>(&v)) d.xml = *s;
    }
    return d;
}

Resultado consultaCfop(Conexao& conexao, const FiltroCfop& filtro) {
    // The text blob DS_PROTOCOLO is left out: no engine groups by a blob,
    // and the breakdown shows the protocol number only.
    const std::string n = filtro.entradas ? "snfetne" : "snfetns";
    const std::string itens = filtro.entradas ? "snfetnei" : "snfetnsi";
    // Ends with ", " so it can head both the select list and the GROUP BY, which keeps every
    // non-aggregate selected column grouped. Entries add fg_ent and dt_recmerc.
    const std::string notas =
        n + ".id_nota, " + n + ".nr_nota, " + n + ".st_nfe, " + n + ".ds_serie, " + n +
        ".dt_emissao, " + n + ".dt_proc, " + n + ".vr_total, " + n + ".nr_cnpje, " + n +
        ".nr_cnpjd, " + n + ".nr_chave, " + n + ".nr_protocolo, " +
        (filtro.entradas ? n + ".fg_ent, " + n + ".dt_recmerc, " : std::string());
    Parametros p{{"dt_inicial", filtro.inicio}, {"dt_final", filtro.fim}};
    // The items join is a LEFT JOIN, so a note without items still yields one row with null CFOP
    // and VR_CFOP. Both date bounds are inclusive.
    std::string sql = "SELECT " + notas +
                      "emit.nm_entidade NM_EMIT, dest.nm_entidade NM_DEST, itm.nr_cfop, "
                      "SUM(itm.vr_total) VR_CFOP FROM " +
                      n + " LEFT JOIN snfete emit ON (" + n + ".nr_cnpje = emit.nr_cnpj)" +
                      " LEFT JOIN snfete dest ON (" + n + ".nr_cnpjd = dest.nr_cnpj)" +
                      " LEFT JOIN " + itens + " itm ON (" + n + ".id_nota = itm.id_nota)" +
                      " WHERE " + n + ".dt_emissao >= :dt_inicial AND " + n +
                      ".dt_emissao <= :dt_final";
    // The issuer and recipient match as the NF-e grid's filter matches them.
    const auto parte = [&](const char* alias, const std::string& valor, const char* parametro) {
        // An empty value, or one of only spaces and tabs, adds no condition and no parameters.
        if (valor.find_first_not_of(" \t") == std::string::npos) return;
        const CondicaoSQL c = condicaoParte(alias, valor, parametro);
        sql += " AND (" + c.sql + ")";
        p.insert(p.end(), c.parametros.begin(), c.parametros.end());
    };
    parte("emit", filtro.emitente, "emitente");
    parte("dest", filtro.destinatario, "destinatario");
    sql += " GROUP BY " + notas + "emit.nm_entidade, dest.nm_entidade, itm.nr_cfop ORDER BY " + n +
           ".id_nota, itm.nr_cfop";
    return conexao.consulta(sql, p);
}

}  // namespace fiscora
