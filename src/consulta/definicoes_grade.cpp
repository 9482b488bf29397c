/*
 * Defines every query grid as a function-local static DefinicaoGrade, built once on its first
 * call. Each grid holds its storage name, list code, paging key, footer sum, status column and an
 * ordered list of ColunaGrade. Columns come from small builders: col takes an explicit expression,
 * Nota::c derives a lower-case, table-qualified expression from the field name, and oculta and
 * longa set flags on a copy so they can be nested. Status columns point at the static
 * TabelaSituacao tables below, which textoSituacao scans to turn a stored code into its text.
 * colunaFiltravel and colunaAgrupavel read a column's expression, kind and long-text flag to
 * decide what filtering and grouping may offer.
 */
#include "definicoes_grade.h"

namespace fiscora {
namespace {

using T = TipoColunaGrade;

// Builds a visible, non-blob column; an empty expressao keeps it out of filtering and grouping.
// The brace list follows ColunaGrade's member order: campo, titulo, tipo, expressao, oculta,
// situacoes, textoLongo.
ColunaGrade col(std::string campo, std::string titulo, T tipo, std::string expressao,
                const TabelaSituacao* situacoes = nullptr) {
    return {
        std::move(campo), std::move(titulo), tipo, std::move(expressao), false, situacoes, false};
}

// Takes the column by value and returns the changed copy, so it can wrap a builder call inline and
// nest with longa, as in oculta(longa(n.c(...))).
ColunaGrade oculta(ColunaGrade c) {
    c.oculta = true;
    return c;
}

// Marks a text blob: the column stays filterable, but colunaAgrupavel turns it down.
ColunaGrade longa(ColunaGrade c) {
    c.textoLongo = true;
    return c;
}

// The columns the entry and exit grids share, qualified by their table.
struct Nota {
    // The table name that prefixes every expression this builder makes.
    std::string t;
    // Derives the expression from the field: t "snfetne" with campo "NR_NOTA" gives
    // "snfetne.nr_nota". campo keeps its upper-case result-column name, which coluna and indice
    // match against.
    ColunaGrade c(std::string campo, std::string titulo, T tipo,
                  const TabelaSituacao* s = nullptr) const {
        std::string expr = t + "." + campo;
        // The cast to unsigned char keeps std::tolower defined for bytes above 127. The
        // lower-casing covers the table name as well as the field.
        for (auto& ch : expr) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return col(std::move(campo), std::move(titulo), tipo, std::move(expr), s);
    }
};

}  // namespace

// Linear search by exact, case-sensitive name, where the first match wins. The pointer lives as
// long as the grid, which for the static grids below is the whole program.
const ColunaGrade* DefinicaoGrade::coluna(std::string_view campo) const {
    for (const auto& c : colunas) {
        if (c.campo == campo) return &c;
    }
    return nullptr;
}

// Same search as coluna, but it yields the display position: "NR_NOTA" in gradeSaidas gives 1.
int DefinicaoGrade::indice(std::string_view campo) const {
    for (std::size_t i = 0; i < colunas.size(); ++i) {
        if (colunas[i].campo == campo) return static_cast<int>(i);
    }
    return -1;
}

// Hora and DiasConfirmacao columns stay unfilterable even with an expression. gradeEntradas'
// HR_MSG has "snfetne.hr_msg" yet returns false, and ST_MANIFESTO2 returns false for its empty
// expression.
bool colunaFiltravel(const ColunaGrade& c) {
    return !c.expressao.empty() && c.tipo != TipoColunaGrade::Hora &&
           c.tipo != TipoColunaGrade::DiasConfirmacao;
}

// DS_LOG in gradeRegistros, for example, is filterable but, being long text, not groupable.
bool colunaAgrupavel(const ColunaGrade& c) {
    return colunaFiltravel(c) && !c.textoLongo;
}

// Each table is a function-local static built once on its first call, so the pointers that grid
// columns keep to it stay valid for the program's life.
const TabelaSituacao& situacoesNFeEntrada() {
    static const TabelaSituacao t = {
        {"100", "Autorizada"},          {"101", "Cancelada"},
        {"999", "Não verificada"},      {"1", "Download Sefaz"},
        {"217", "Não consta no SEFAZ"}, {"526", "Chave de Acesso muito antiga"}};
    return t;
}

const TabelaSituacao& situacoesNFeSaida() {
    static const TabelaSituacao t = {{"100", "Autorizada"},
                                     {"101", "Cancelada"},
                                     {"999", "Não verificada"},
                                     {"1", "Download Sefaz"}};
    return t;
}

const TabelaSituacao& situacoesCTe() {
    static const TabelaSituacao t = {
        {"100", "Autorizada"}, {"101", "Cancelada"}, {"999", "Não verificada"}};
    return t;
}

const TabelaSituacao& situacoesEntrada() {
    static const TabelaSituacao t = {{"R", "Recebida"},
                                     {"P", "Pendente"},
                                     {"D", "Devolvida"},
                                     {"C", "Conferido"},
                                     {"L", "Lançado"}};
    return t;
}

const TabelaSituacao& situacoesExportado() {
    static const TabelaSituacao t = {{"S", "Exportado"}};
    return t;
}

const TabelaSituacao& situacoesManifesto() {
    static const TabelaSituacao t = {{"1", "Confirmação de operação"},
                                     {"2", "Desconhecimento da operação"},
                                     {"3", "Operação não realizada"},
                                     {"4", "Ciência da emissão"},
                                     {"0", "Sem manifestação"}};
    return t;
}

const TabelaSituacao& situacoesNFeManifesto() {
    // Code "9" maps to a single space, so its cell looks blank instead of falling back to the bare
    // "9" through textoSituacao.
    static const TabelaSituacao t = {
        {"1", "Autorizada"}, {"2", "Denegada"}, {"3", "Cancelada"}, {"9", " "}};
    return t;
}

// The manifest query turns the stored 'E'/'S' into "Entrada"/"Saida"; both
// forms read as the operation, so neither shows as the other.
const TabelaSituacao& situacoesOperacaoManifesto() {
    static const TabelaSituacao t = {
        {"E", "Entrada"}, {"Entrada", "Entrada"}, {"S", "Saída"}, {"Saida", "Saída"}};
    return t;
}

// A row with no state stored and no event sent gets none from the manifest
// query's sub-select (NULL): it was not manifested either.
const TabelaSituacao& situacoesManifestoDestinadas() {
    static const TabelaSituacao t = {
        {"0", "Sem manifestação"},        {"", "Sem manifestação"},
        {"1", "Confirmação da operação"}, {"2", "Desconhecimento da operação"},
        {"3", "Operação não realizada"},  {"4", "Ciência da emissão"}};
    return t;
}

const TabelaSituacao& situacoesFlagEvento() {
    static const TabelaSituacao t = {{"S", "Sim"}, {"N", "Não"}};
    return t;
}

const TabelaSituacao& situacoesFormaPagamento() {
    static const TabelaSituacao t = {{"0", "Pago"}, {"1", "A pagar"}, {"2", "Outros"}};
    return t;
}

const TabelaSituacao& situacoesMensagem() {
    static const TabelaSituacao t = {{"N", "NFE"}};
    return t;
}

// Scans the pairs in order and returns the text of the first exact code match; a code missing from
// the table comes back unchanged. For example, "217" gives "Não consta no SEFAZ" with
// situacoesNFeEntrada but stays "217" with situacoesCTe.
std::string textoSituacao(const TabelaSituacao& tabela, const std::string& codigo) {
    for (const auto& [c, texto] : tabela) {
        if (c == codigo) return texto;
    }
    return codigo;
}

const DefinicaoGrade& gradeEntidades() {
    // Positional init of DefinicaoGrade: nome, lista, chave, campoChave, soma, campoSituacao,
    // colunas. Empty soma and campoSituacao mean no footer sum and no row colour. restoDaChave
    // keeps its empty default, so pages follow nr_cnpj alone. With no table prefix, each column
    // spells out its expression through col.
    static const DefinicaoGrade g{
        "sfnete",
        "E",
        "nr_cnpj",
        "NR_CNPJ",
        "",
        "",
        {col("TP_ENTIDADE", "Tipo", T::Texto, "tp_entidade"),
         col("NR_CNPJ", "CNPJ/CPF", T::Cnpj, "nr_cnpj"),
         col("NR_IE", "Inscrição Estadual", T::Texto, "nr_ie"),
         col("NM_ENTIDADE", "Nome", T::Texto, "nm_entidade"),
         col("DS_LOG", "Logradouro", T::Texto, "ds_log"),
         col("DS_BAIRRO", "Bairro", T::Texto, "ds_bairro"),
         col("DS_NUMERO", "Número", T::Texto, "ds_numero"),
         col("NR_CEP", "CEP", T::Texto, "nr_cep"),
         col("DS_CIDADE", "Cidade", T::Texto, "ds_cidade"), col("CD_UF", "UF", T::Texto, "cd_uf")}};
    return g;
}

const DefinicaoGrade& gradeEntradas() {
    // Declared ahead of g because g's initializer calls n.c; both statics are built in declaration
    // order on the first call.
    static const Nota n{"snfetne"};
    // Pages follow snfetne.id_nota, the footer sums snfetne.vr_total, and the row colour follows
    // ST_NFE with the default code lists. ST_MANIFESTO2, NR_DIASCONF and DT_CIENCIA have no
    // expression, so they show but cannot be filtered or grouped. NM_EMIT and NM_DEST compare
    // through the emit and dest aliases, the names consultaCfop gives its snfete joins.
    static const DefinicaoGrade g{
        "sfnetne",
        "NE",
        "snfetne.id_nota",
        "ID_NOTA",
        "snfetne.vr_total",
        "ST_NFE",
        {n.c("ID_NOTA", "ID", T::Inteiro),
         col("ST_MANIFESTO2", "Situação Manifesto", T::Situacao, "", &situacoesManifesto()),
         col("NR_DIASCONF", "Dias p/ conf. operação", T::DiasConfirmacao, ""),
         col("DT_CIENCIA", "Dt. Ciência", T::Data, ""),
         n.c("ST_NFE", "SitNFe", T::Situacao, &situacoesNFeEntrada()),
         n.c("FG_ENT", "Status Entrada", T::Situacao, &situacoesEntrada()),
         n.c("NR_NOTA", "Número", T::Inteiro),
         n.c("DS_SERIE", "Série", T::Texto),
         n.c("NR_PROTOCOLO", "Protocolo", T::Texto),
         n.c("DT_EMISSAO", "Emissão", T::Data),
         n.c("DT_PROC", "Processamento", T::Data),
         n.c("DT_RECMERC", "Dt. Rec. Merc.", T::Data),
         n.c("VR_TOTAL", "Valor Total", T::Moeda),
         n.c("NR_CHAVE", "Chave de Acesso", T::Texto),
         n.c("NR_CNPJE", "CNPJ Emit.", T::Cnpj),
         col("NM_EMIT", "Emitente", T::Texto, "emit.nm_entidade"),
         n.c("NR_CNPJD", "CNPJ Dest.", T::Cnpj),
         col("NM_DEST", "Destinatário", T::Texto, "dest.nm_entidade"),
         n.c("FG_EXP", "Exportado", T::Situacao, &situacoesExportado()),
         n.c("NR_PLACA", "Placa", T::Texto),
         oculta(n.c("DS_VERSAO", "Versão", T::Texto)),
         n.c("DT_MSG", "Dt. Mensagem", T::Data),
         n.c("HR_MSG", "Hr. Mensagem", T::Hora),
         n.c("SQ_MSG", "Seq. Mensagem", T::Inteiro)}};
    return g;
}

const DefinicaoGrade& gradeSaidas() {
    static const Nota n{"snfetns"};
    // Same shape as gradeEntradas over snfetns, without the manifest and goods-receipt columns.
    // ST_NFE uses situacoesNFeSaida, which lacks "217" and "526", so those codes show as
    // themselves.
    static const DefinicaoGrade g{
        "sfnetns",
        "NS",
        "snfetns.id_nota",
        "ID_NOTA",
        "snfetns.vr_total",
        "ST_NFE",
        {n.c("ID_NOTA", "ID", T::Inteiro), n.c("NR_NOTA", "Número", T::Inteiro),
         n.c("DS_SERIE", "Série", T::Texto), n.c("NR_PROTOCOLO", "Protocolo", T::Texto),
         n.c("DT_EMISSAO", "Emissão", T::Data), n.c("DT_PROC", "Processamento", T::Data),
         n.c("VR_TOTAL", "Valor Total", T::Moeda), n.c("NR_CHAVE", "Chave de Acesso", T::Texto),
         n.c("NR_CNPJE", "CNPJ Emit.", T::Cnpj),
         col("NM_EMIT", "Emitente", T::Texto, "emit.nm_entidade"),
         n.c("NR_CNPJD", "CNPJ Dest.", T::Cnpj),
         col("NM_DEST", "Destinatário", T::Texto, "dest.nm_entidade"),
         n.c("ST_NFE", "SitNFe", T::Situacao, &situacoesNFeSaida()),
         n.c("FG_EXP", "Exportado", T::Situacao, &situacoesExportado()),
         oculta(n.c("DS_VERSAO", "Versão", T::Texto)), n.c("NR_PLACA", "Placa", T::Texto)}};
    return g;
}

const DefinicaoGrade& gradeCfopEntradas() {
    static const Nota n{"snfetne"};
    // Empty lista and soma: no list code and no footer sum. NR_CFOP filters through the itm alias
    // of consultaCfop's items join. VR_CFOP, that query's SUM, has no expression and cannot be
    // filtered.
    static const DefinicaoGrade g{
        "sfnetnecfop",
        "",
        "snfetne.id_nota",
        "ID_NOTA",
        "",
        "ST_NFE",
        {n.c("ID_NOTA", "ID", T::Inteiro),
         n.c("ST_NFE", "SitNFe", T::Situacao, &situacoesNFeEntrada()),
         n.c("FG_ENT", "Status Entrada", T::Situacao, &situacoesEntrada()),
         n.c("NR_NOTA", "Número", T::Inteiro), n.c("DS_SERIE", "Série", T::Texto),
         col("NR_CFOP", "CFOP", T::Texto, "itm.nr_cfop"),
         col("VR_CFOP", "Valor CFOP", T::Moeda, ""), n.c("NR_PROTOCOLO", "Protocolo", T::Texto),
         n.c("DT_EMISSAO", "Emissão", T::Data), n.c("DT_PROC", "Processamento", T::Data),
         n.c("DT_RECMERC", "Dt. Rec. Merc.", T::Data), n.c("VR_TOTAL", "Valor Total", T::Moeda),
         n.c("NR_CHAVE", "Chave de Acesso", T::Texto), n.c("NR_CNPJE", "CNPJ Emit.", T::Cnpj),
         col("NM_EMIT", "Emitente", T::Texto, "emit.nm_entidade"),
         n.c("NR_CNPJD", "CNPJ Dest.", T::Cnpj),
         col("NM_DEST", "Destinatário", T::Texto, "dest.nm_entidade")}};
    return g;
}

const DefinicaoGrade& gradeCfopSaidas() {
    static const Nota n{"snfetns"};
    // Mirrors gradeCfopEntradas over snfetns, without FG_ENT and DT_RECMERC, which consultaCfop
    // selects only for entries.
    static const DefinicaoGrade g{
        "sfnetnscfop",
        "",
        "snfetns.id_nota",
        "ID_NOTA",
        "",
        "ST_NFE",
        {n.c("ID_NOTA", "ID", T::Inteiro), n.c("NR_NOTA", "Número", T::Inteiro),
         n.c("DS_SERIE", "Série", T::Texto), n.c("NR_PROTOCOLO", "Protocolo", T::Texto),
         n.c("DT_EMISSAO", "Emissão", T::Data), col("NR_CFOP", "CFOP", T::Texto, "itm.nr_cfop"),
         col("VR_CFOP", "Valor CFOP", T::Moeda, ""), n.c("DT_PROC", "Processamento", T::Data),
         n.c("VR_TOTAL", "Total", T::Moeda), n.c("NR_CHAVE", "Chave de Acesso", T::Texto),
         n.c("NR_CNPJE", "CNPJ Emit.", T::Cnpj),
         col("NM_EMIT", "Emitente", T::Texto, "emit.nm_entidade"),
         n.c("NR_CNPJD", "CNPJ Dest.", T::Cnpj),
         col("NM_DEST", "Destinatário", T::Texto, "dest.nm_entidade"),
         n.c("ST_NFE", "SitNFe", T::Situacao, &situacoesNFeSaida())}};
    return g;
}

const DefinicaoGrade& gradeCTe() {
    static const Nota n{"snfetct"};
    // The row colour follows ST_CTE with the default code lists; "999" and "101" both have texts
    // in situacoesCTe. NOTAS has no expression and cannot be filtered. DS_PROTOCOLO is hidden and,
    // as long text, never offered for grouping. The party name columns compare through the tom,
    // exp, rem and rec aliases.
    static const DefinicaoGrade g{
        "sfnetct",
        "CT",
        "snfetct.id_ct",
        "ID_CT",
        "snfetct.vr_total",
        "ST_CTE",
        {n.c("ID_CT", "ID CTe", T::Inteiro),
         n.c("NR_CT", "CT", T::Inteiro),
         n.c("NR_CHAVE", "Chave de Acesso", T::Texto),
         col("NOTAS", "Nr. Notas", T::Texto, ""),
         n.c("TP_FORPAG", "Forma Pagto", T::Situacao, &situacoesFormaPagamento()),
         n.c("NR_CNPJE", "CNPJ Emit.", T::Cnpj),
         col("NM_EMIT", "Emitente", T::Texto, "emit.nm_entidade"),
         n.c("NR_CNPJD", "CNPJ Dest.", T::Cnpj),
         col("NM_DEST", "Destinatário", T::Texto, "dest.nm_entidade"),
         n.c("DT_PROC", "Processamento", T::Data),
         n.c("DT_MSG", "Dt. Mensagem", T::Data),
         n.c("HR_MSG", "Hr. Mensagem", T::Hora),
         n.c("SQ_MSG", "Seq. Mensagem", T::Inteiro),
         n.c("ST_CTE", "SitCTe", T::Situacao, &situacoesCTe()),
         n.c("DS_SERIE", "Série", T::Texto),
         n.c("NR_PROTOCOLO", "Protocolo", T::Texto),
         n.c("DT_EMISSAO", "Emissão", T::Data),
         n.c("VR_TOTAL", "Valor Total", T::Moeda),
         oculta(n.c("DS_VERSAO", "Versão", T::Texto)),
         n.c("NR_CNPJT", "CNPJ Tomador", T::Cnpj),
         col("NM_TOM", "Tomador", T::Texto, "tom.nm_entidade"),
         n.c("NR_CNPJEX", "CNPJ Expedidor", T::Cnpj),
         col("NM_EXP", "Expedidor", T::Texto, "exp.nm_entidade"),
         n.c("NR_CNPJR", "CNPJ Remetente", T::Cnpj),
         col("NM_REM", "Remetente", T::Texto, "rem.nm_entidade"),
         n.c("NR_CNPJRC", "CNPJ Recebedor", T::Cnpj),
         col("NM_REC", "Recebedor", T::Texto, "rec.nm_entidade"),
         oculta(longa(n.c("DS_PROTOCOLO", "Protocolo (XML)", T::Texto))),
         oculta(n.c("FG_PROC", "Processado", T::Texto)),
         n.c("FG_EXP", "Exportado", T::Situacao, &situacoesExportado())}};
    return g;
}

const std::vector<ColunaGrade>& colunasNotasCTe() {
    // A bare column list rather than a DefinicaoGrade, so it carries no key, footer sum or row
    // colour. Every expression is empty, so colunaFiltravel rejects each column.
    static const std::vector<ColunaGrade> c = {
        col("SQ_NOTA", "Seq.", T::Inteiro, ""), col("ID_NOTA", "ID NFe", T::Inteiro, ""),
        col("TP_NOTA", "Tipo", T::Texto, ""), col("NR_CHAVE", "Chave NFe", T::Texto, ""),
        col("NR_NOTA", "Nr. Nota", T::Texto, "")};
    return c;
}

const DefinicaoGrade& gradeRegistros() {
    static const Nota n{"snfetl"};
    // No footer sum and no row colour. HR_LOG, of kind Hora, is not filterable; DS_LOG and
    // DS_ARQUIVO are long text, so they are filterable but not groupable.
    static const DefinicaoGrade g{
        "sfnetl",
        "L",
        "snfetl.id_log",
        "ID_LOG",
        "",
        "",
        {n.c("DT_LOG", "Data", T::Data), n.c("HR_LOG", "Hora", T::Hora),
         n.c("TP_LOG", "Tipo", T::Texto), n.c("TP_NOTA", "Nota E/S", T::Texto),
         n.c("NM_ENTIDADE", "Entidade", T::Texto), n.c("NR_NOTA", "Número", T::Inteiro),
         n.c("DS_SERIE", "Série", T::Texto), n.c("DT_EMISSAO", "Emissão", T::Data),
         n.c("NR_CHAVE", "Chave", T::Texto), longa(n.c("DS_LOG", "Mensagem", T::Texto)),
         longa(n.c("DS_ARQUIVO", "Arquivo", T::Texto))}};
    return g;
}

// The messages' key is their date, time and sequence in the mailbox.
const DefinicaoGrade& gradeMensagens() {
    static const Nota n{"snfetm"};
    // An immediately invoked lambda lets restoDaChave be set after the positional init; it reaches
    // the static n without capturing it. Each key part pairs an expression with its result column,
    // as chave and campoChave do, so rows sharing a date still page in a fixed order. With
    // campoSituacao empty, TP_STATUS gives text only, no row colour.
    static const DefinicaoGrade g = [] {
        DefinicaoGrade d{
            "sfnetm",
            "M",
            "snfetm.dt_msg",
            "DT_MSG",
            "",
            "",
            {n.c("DT_MSG", "Data", T::Data), n.c("HR_MSG", "Hora", T::Hora),
             n.c("SQ_MSG", "Seq.", T::Inteiro), n.c("DS_FROM", "Remetente", T::Texto),
             n.c("DS_TO", "Destinatário", T::Texto), n.c("DS_ASSUNTO", "Assunto", T::Texto),
             n.c("DT_ENVIO", "Dt. Envio", T::Data), n.c("HR_ENVIO", "Hr. Envio", T::Hora),
             n.c("TP_STATUS", "Status", T::Situacao, &situacoesMensagem())}};
        d.restoDaChave = {{"snfetm.hr_msg", "HR_MSG"}, {"snfetm.sq_msg", "SQ_MSG"}};
        return d;
    }();
    return g;
}

// S@T and NFC-e receipts. No layout file is kept for this grid.
const DefinicaoGrade& gradeSAT() {
    static const Nota n{"snfetsat"};
    // Empty campoSituacao: rows are not coloured. ST_SAT is an Inteiro column shown as its number,
    // with no status table. The footer sums snfetsat.vr_total.
    static const DefinicaoGrade g{
        "sfnetsat",
        "SAT",
        "snfetsat.id_sat",
        "ID_SAT",
        "snfetsat.vr_total",
        "",
        {n.c("ID_SAT", "ID", T::Inteiro), n.c("NR_CNF", "Cód. Numérico", T::Inteiro),
         n.c("NR_SAT", "Nr. SAT", T::Inteiro), n.c("NR_CAIXA", "Nr. PDV", T::Inteiro),
         n.c("NR_CFE", "Nr. CF-e", T::Inteiro), n.c("DT_EMISSAO", "Emissão", T::Data),
         n.c("DT_PROC", "Processamento", T::Data), n.c("VR_TOTAL", "Valor Total", T::Moeda),
         n.c("NR_CNPJE", "CNPJ Emit.", T::Cnpj), n.c("NR_CHAVE", "Chave de Acesso", T::Texto),
         n.c("ST_SAT", "Situação", T::Inteiro),
         n.c("FG_EXP", "Exportado", T::Situacao, &situacoesExportado()),
         n.c("NR_CPF", "CPF/CNPJ Dest.", T::Cnpj), n.c("NM_DEST", "Destinatário", T::Texto),
         col("NM_EMIT", "Emitente", T::Texto, "emit.nm_entidade")}};
    return g;
}

// The manifest query shows its computed state and flags ahead of the stored
// ones of the same name; the filter row compares the stored columns, which
// the search filters use too.
const DefinicaoGrade& gradeManifesto() {
    static const Nota n{"snfetnm"};
    // The lambda replaces the default status codes after the positional init, because ST_NFE here
    // uses situacoesNFeManifesto. TP_OPERACAO, ST_MANIFESTO and the four event flags carry no
    // expression, so colunaFiltravel rejects them.
    static const DefinicaoGrade g = [] {
        DefinicaoGrade d{
            "sfnetnm",
            "MN",
            "snfetnm.id_nota",
            "ID_NOTA",
            "snfetnm.vr_total",
            "ST_NFE",
            {n.c("ID_NOTA", "ID", T::Inteiro),
             col("TP_OPERACAO", "Operação", T::Situacao, "", &situacoesOperacaoManifesto()),
             n.c("ST_NFE", "Situação NF-e", T::Situacao, &situacoesNFeManifesto()),
             col("ST_MANIFESTO", "Situação Manifesto", T::Situacao, "",
                 &situacoesManifestoDestinadas()),
             col("FG_CIENCIA", "Ciência", T::Situacao, "", &situacoesFlagEvento()),
             col("FG_CONFIRMACAO", "Confirmação", T::Situacao, "", &situacoesFlagEvento()),
             col("FG_DESCONHEC", "Desconhecimento", T::Situacao, "", &situacoesFlagEvento()),
             col("FG_OPNAOREALIZ", "Op. não realizada", T::Situacao, "", &situacoesFlagEvento()),
             n.c("NR_NOTA", "Número", T::Inteiro),
             n.c("DS_SERIE", "Série", T::Texto),
             n.c("DT_EMISSAO", "Emissão", T::Data),
             n.c("DT_PROC", "Processamento", T::Data),
             n.c("VR_TOTAL", "Valor Total", T::Moeda),
             n.c("NR_CNPJE", "CNPJ Emit.", T::Cnpj),
             n.c("DS_RAZAOSOCIAL", "Razão Social", T::Texto),
             n.c("NR_IE", "IE Emit.", T::Texto),
             n.c("NR_CHAVE", "Chave de Acesso", T::Texto),
             n.c("NR_CNPJD", "CNPJ Dest.", T::Cnpj),
             col("NM_ENTIDADE", "Destinatário", T::Texto, "snfete.nm_entidade"),
             n.c("NR_NSU", "NSU", T::Inteiro),
             n.c("FG_DOWNLOAD", "Download", T::Situacao, &situacoesFlagEvento()),
             n.c("FG_PROC", "Processada", T::Situacao, &situacoesFlagEvento())}};
        // With these lists a row whose ST_NFE is "3" (Cancelada) is painted cancelled, while "101"
        // and "999" no longer colour anything. "0" has no text in situacoesNFeManifesto, so it
        // shows as itself.
        d.situacoesNaoVerificadas = {"0"};
        d.situacoesCanceladas = {"3"};
        return d;
    }();
    return g;
}

}  // namespace fiscora
