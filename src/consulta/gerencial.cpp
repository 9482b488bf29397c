/*
 * Builds the management tab's SQL texts from string templates, rewrites date extraction and some
 * casts for each database engine, and keeps one map per engine from a short key to each finished
 * statement. chaveGerencial turns the requested report and direction into that key, sqlGerencial
 * looks it up, and consultaGerencial runs it with the two period bounds bound. legendaGerencial
 * and somaGerencial read the result's column names, where a leading # marks the columns summed in
 * the table footer.
 */
#include "consulta/gerencial.h"

#include <cctype>
#include <map>
#include <stdexcept>

#include "core/troca_texto.h"

namespace fiscora {
namespace {

// Only the first occurrence is replaced. In the table statement that is the one in the select
// list.
std::string substituiPrimeiro(std::string texto, std::string_view de, std::string_view para) {
    const auto pos = texto.find(de);
    if (pos != std::string::npos) texto.replace(pos, de.size(), para);
    return texto;
}

// Each expression is written once and repeated in the select list and the group by, so both stay
// textually equal and the per-engine rewrite changes them alike.
const char* const kDia = "extract(Day from DT_EMISSAO)";
const char* const kMes = "extract(Month from DT_EMISSAO)";
const char* const kAno = "extract(Year from DT_EMISSAO)";

std::string volume(const std::string& notas) {
    return std::string("select ") + kDia + " as dia, " + kMes + " as mes, " + kAno +
           " as ano, sum( coalesce( VR_TOTAL, 0) ) as total from " + notas +
           " where dt_emissao >= :dtInicial and dt_emissao <= :dtFinal group by " + kDia + ", " +
           kMes + ", " + kAno + " order by ano, mes, dia";
}

std::string impostos(const std::string& notas, const std::string& itens) {
    return std::string("select ") + kDia + " as dia, " + kMes + " as mes, " + kAno +
           " as ano, sum ( COALESCE(VR_ICMS,0) ) as icms, sum ( COALESCE( VR_IPI,0) ) as ipi, "
           "sum ( COALESCE( VR_II ,0) ) as ii,sum ( COALESCE( VR_ISSQN,0) )  as issqn, sum ( "
           "COALESCE( VR_PIS ,0) ) as pis, sum ( COALESCE( VR_COFINS,0) ) as cofins, sum ( "
           "COALESCE( VR_PISST,0) ) as pisst, sum ( COALESCE( VR_COFINSST,0) ) as cofinsst from " +
           notas + " c left join " + itens +
           " i on i.ID_NOTA = c.ID_NOTA where c.dt_emissao >= :dtInicial and c.dt_emissao <= "
           ":dtFinal group by " +
           kDia + ", " + kMes + ", " + kAno + " order by ano, mes , dia";
}

// The item count counts the note's items: a note without items has none.
std::string tabela(const std::string& notas, const std::string& itens, bool comSoma) {
    // With comSoma, the aliases total_nota, cofins and cofinsst get a leading #, quoted so the
    // engine accepts the character, and somaGerencial later recognizes those columns. Only the
    // entries table is built with it.
    const std::string s = comSoma ? "#" : "";
    return "select dt_emissao, a.nr_chave, a.id_nota, a.nr_nota, a.vr_total \"" + s +
           "total_nota\", cast(count(b.nr_item) as float) as qtd_itens, sum ( COALESCE( "
           "b.VR_UNIT,0)) as total_unit,sum ( COALESCE( b.VR_TOTAL,0)) as total, sum ( COALESCE( "
           "b.VR_ICMS,0)) as icms, sum ( COALESCE( b.VR_IPI,0)) as ipi, sum ( COALESCE( "
           "b.VR_II,0)) as ii, sum ( COALESCE( b.VR_ISSQN,0)) as issqn, sum ( COALESCE( "
           "b.VR_PIS,0)) as pis, sum ( COALESCE( b.VR_COFINS,0)) as \"" +
           s +
           "cofins\", sum ( COALESCE( b.VR_PISST,0)) as pisst, sum ( COALESCE( "
           "b.VR_COFINSST,0)) as \"" +
           s + "cofinsst\" from " + notas + " a left join " + itens +
           " b on a.ID_NOTA = b.ID_NOTA where a.dt_emissao >= :dtInicial and a.dt_emissao <= "
           ":dtFinal group by dt_emissao, a.id_nota, a.nr_nota, a.nr_chave, a.vr_total";
}

std::string adaptaGrafico(TipoBanco tipo, std::string sql) {
    if (tipo == TipoBanco::Oracle) {
        // Every extract becomes cast(extract, and the closing DT_EMISSAO) gains as number(6)), so
        // each extract is wrapped whole. In these statements, DT_EMISSAO) in upper case appears
        // only where an extract closes.
        sql = trocaTodos(std::move(sql), "extract", "cast(extract");
        return trocaTodos(std::move(sql), "DT_EMISSAO)", "DT_EMISSAO) as number(6))");
    }
    if (tipo == TipoBanco::SqlServer) {
        // extract(Day from DT_EMISSAO) becomes DATEPART(day ,DT_EMISSAO), with the closing
        // parenthesis serving both forms.
        sql = trocaTodos(std::move(sql), "extract(Day from ", "DATEPART(day ,");
        sql = trocaTodos(std::move(sql), "extract(Month from ", "DATEPART(month ,");
        return trocaTodos(std::move(sql), "extract(Year from ", "DATEPART(year ,");
    }
    return sql;
}

std::string adaptaTabela(TipoBanco tipo, std::string sql) {
    if (tipo != TipoBanco::Oracle) return sql;
    // For Oracle only, the note id and number in the select list are cast to number(9) and keep
    // their names, while the group by keeps the plain columns.
    sql = substituiPrimeiro(std::move(sql), "a.id_nota", "cast(a.id_nota as number(9)) id_nota");
    return substituiPrimeiro(std::move(sql), "a.nr_nota", "cast(a.nr_nota as number(9)) nr_nota");
}

std::map<std::string, std::string, std::less<>> lista(TipoBanco tipo) {
    return {
        {"grafVolE", adaptaGrafico(tipo, volume("snfetne"))},
        {"grafVolS", adaptaGrafico(tipo, volume("snfetns"))},
        {"grafImpE", adaptaGrafico(tipo, impostos("snfetne", "snfetnei"))},
        {"grafImpS", adaptaGrafico(tipo, impostos("snfetns", "snfetnsi"))},
        {"tabeImpE", adaptaTabela(tipo, tabela("snfetne", "snfetnei", true))},
        {"tabeImpS", adaptaTabela(tipo, tabela("snfetns", "snfetnsi", false))},
    };
}

}  // namespace

std::string chaveGerencial(ConsultaGerencial consulta, bool entradas) {
    // Any value other than Volume and Impostos yields the tax table's key.
    const char* base = consulta == ConsultaGerencial::Volume     ? "grafVol"
                       : consulta == ConsultaGerencial::Impostos ? "grafImp"
                                                                 : "tabeImp";
    return std::string(base) + (entradas ? "E" : "S");
}

const std::string& sqlGerencial(TipoBanco tipo, std::string_view chave) {
    // The maps are built on the first call and kept for the program's life, so the returned
    // reference stays valid. The array is indexed by the engine's enum value, so Firebird,
    // SqlServer and Oracle must be 0, 1 and 2 in that order.
    static const std::map<std::string, std::string, std::less<>> listas[] = {
        lista(TipoBanco::Firebird), lista(TipoBanco::SqlServer), lista(TipoBanco::Oracle)};
    const auto& l = listas[static_cast<int>(tipo)];
    const auto it = l.find(chave);
    if (it == l.end())
        throw std::out_of_range("consulta gerencial desconhecida: " + std::string(chave));
    return it->second;
}

Resultado consultaGerencial(Conexao& conexao, ConsultaGerencial consulta, bool entradas,
                            const DataHora& inicio, const DataHora& fim) {
    // Both period bounds are bound under dtInicial and dtFinal, the names every statement uses.
    return conexao.consulta(sqlGerencial(conexao.tipo(), chaveGerencial(consulta, entradas)),
                            {{"dtInicial", inicio}, {"dtFinal", fim}});
}

std::string legendaGerencial(std::string_view coluna) {
    // A leading @ returns the rest untouched, without the case change below.
    if (!coluna.empty() && coluna.front() == '@') return std::string(coluna.substr(1));
    if (!coluna.empty() && coluna.front() == '#') coluna.remove_prefix(1);
    std::string legenda;
    bool maiuscula = true;
    for (char c : coluna) {
        if (c == '_') c = ' ';
        const auto u = static_cast<unsigned char>(c);
        // A letter is uppercased at the start and after a space, quote, parenthesis, dash or
        // point, and lowercased elsewhere: #total_nota gives Total Nota and VR_ICMS gives Vr Icms.
        legenda.push_back(static_cast<char>(maiuscula ? std::toupper(u) : std::tolower(u)));
        maiuscula = c == ' ' || c == '"' || c == '\'' || c == '(' || c == '-' || c == '.';
    }
    return legenda;
}

bool somaGerencial(std::string_view coluna) {
    return !coluna.empty() && coluna.front() == '#';
}

}  // namespace fiscora
