/*
 * Declares the program's tables as data. Each builder returns a Tabela with its columns, primary
 * key, foreign keys, indexes and optional generator. montaTabelas lists each table after every
 * table its foreign keys name. tabelasEsquema builds that list once and keeps it for the program's
 * life, so the pointers that procuraTabela and Tabela::coluna return stay valid. Lookups by name
 * go through mesmoNome.
 */
#include "db/esquema.h"

#include <algorithm>
#include <array>

#include "core/nomes.h"
#include "db/esquema_itens.h"

namespace fiscora {
namespace {

// These four helpers fill Coluna's fields by position: name, type, then three flags. id sets only
// the second flag and fixes the type to integer, req sets the first, adic the third, and opc sets
// none.
Coluna id(std::string_view nome) {
    return {nome, tipoInt(), false, true, false};
}
Coluna req(std::string_view nome, TipoColuna tipo) {
    return {nome, tipo, true, false, false};
}
Coluna opc(std::string_view nome, TipoColuna tipo) {
    return {nome, tipo, false, false, false};
}
Coluna adic(std::string_view nome, TipoColuna tipo) {
    return {nome, tipo, false, false, true};
}

// These are shared column types; v(n) is a VARCHAR of length n.
constexpr TipoColuna kInt = tipoInt();
constexpr TipoColuna kData = tipoData();
constexpr TipoColuna kHora = tipoHora();
constexpr TipoColuna kTexto = tipoTexto();
constexpr TipoColuna kBin = tipoBinario();
constexpr TipoColuna kN12_3 = tipoLiteral("NUMERIC(12,3)");
constexpr TipoColuna kN10_4 = tipoLiteral("NUMERIC(10,4)");
constexpr TipoColuna kN12_4 = tipoLiteral("NUMERIC(12,4)");
constexpr TipoColuna v(int tamanho) {
    return tipoVarchar(tamanho);
}

// The three-column key here is what SNFeTNE's R_SNFeTM_SNFeTN references, with the same columns in
// the same order.
Tabela mensagens() {
    return {.nome = "SNFeTM",
            .colunas = {req("DT_MSG", kData), req("HR_MSG", kHora), req("SQ_MSG", kInt),
                        opc("DS_FROM", v(100)), opc("DS_TO", v(100)), opc("DT_ENVIO", kData),
                        opc("HR_ENVIO", kHora), opc("TP_STATUS", v(1)), opc("DS_MSG", kTexto),
                        opc("DS_ASSUNTO", v(100))},
            .chave = {"XPKSNFeTM", {"DT_MSG", "HR_MSG", "SQ_MSG"}},
            .estrangeiras = {},
            .indices = {},
            .chaveNaCriacao = false,
            .gerador = {}};
}

// Keyed by NR_CNPJ. The CNPJ columns of the notes and CT-e hold foreign keys to it, so a party
// must be on file before a document naming it is written.
Tabela entidades() {
    return {.nome = "SNFeTE",
            .colunas = {req("NR_CNPJ", v(20)), opc("NM_ENTIDADE", v(100)), opc("DS_LOG", v(100)),
                        opc("DS_BAIRRO", v(50)), opc("DS_NUMERO", v(10)), opc("NR_CEP", v(10)),
                        opc("DS_CIDADE", v(100)), opc("CD_UF", v(2)), opc("TP_ENTIDADE", v(3)),
                        adic("NR_IE", v(20))},
            .chave = {"XPKSNFeTE", {"NR_CNPJ"}},
            .estrangeiras = {},
            .indices = {},
            .chaveNaCriacao = false,
            .gerador = {}};
}

// NR_CHAVE has both a plain index and a unique one (XAK1, flagged true), so each access key
// appears at most once. ID_NOTA comes from gn_snfetne_id_nota.
Tabela notasEntrada() {
    return {.nome = "SNFeTNE",
            .colunas = {id("ID_NOTA"),
                        opc("NR_NOTA", kInt),
                        opc("DS_SERIE", v(10)),
                        opc("DT_EMISSAO", kData),
                        opc("SQ_MSG", kInt),
                        opc("DT_PROC", kData),
                        opc("DT_MSG", kData),
                        opc("HR_MSG", kHora),
                        opc("VR_TOTAL", kN12_3),
                        opc("NR_CNPJE", v(20)),
                        opc("NR_CNPJD", v(20)),
                        opc("NR_CHAVE", v(50)),
                        opc("DS_PROTOCOLO", kTexto),
                        opc("FG_PROC", v(1)),
                        opc("ST_NFE", kInt),
                        opc("FG_ENT", v(1)),
                        opc("DT_RECMERC", kData),
                        opc("FG_EXP", v(1)),
                        opc("NR_PROTOCOLO", v(20)),
                        opc("DS_VERSAO", v(5)),
                        opc("ST_MANIFESTO", kInt),
                        opc("NR_PLACA", v(10))},
            .chave = {"XPKSNFeTNE", {"ID_NOTA"}},
            .estrangeiras = {{"SNFeTE_SNFeTNE_D", {"NR_CNPJD"}, "SNFeTE"},
                             {"SNFeTE_SNFeTNE_E", {"NR_CNPJE"}, "SNFeTE"},
                             {"R_SNFeTM_SNFeTN", {"DT_MSG", "HR_MSG", "SQ_MSG"}, "SNFeTM"}},
            .indices = {{"XIE1SNFeTNE", {"NR_CHAVE"}},
                        {"XIE2SNFeTNE", {"NR_PLACA"}},
                        {"XAK1SNFeTNE", {"NR_CHAVE"}, true}},
            .chaveNaCriacao = false,
            .gerador = "gn_snfetne_id_nota"};
}

// This is the entry layout without the message link, FG_ENT and DT_RECMERC, and with no foreign
// key to SNFeTM.
Tabela notasSaida() {
    return {.nome = "SNFeTNS",
            .colunas = {id("ID_NOTA"), opc("NR_NOTA", kInt), opc("DS_SERIE", v(10)),
                        opc("DT_EMISSAO", kData), opc("DT_PROC", kData), opc("VR_TOTAL", kN12_3),
                        opc("NR_CNPJE", v(20)), opc("NR_CNPJD", v(20)), opc("NR_CHAVE", v(50)),
                        opc("DS_PROTOCOLO", kTexto), opc("FG_PROC", v(1)), opc("ST_NFE", kInt),
                        opc("FG_EXP", v(1)), opc("NR_PROTOCOLO", v(20)), opc("DS_VERSAO", v(5)),
                        opc("ST_MANIFESTO", kInt), opc("NR_PLACA", v(10))},
            .chave = {"XPKSNFeTNS", {"ID_NOTA"}},
            .estrangeiras = {{"R_SNFeTE_SNFeTNS_D", {"NR_CNPJD"}, "SNFeTE"},
                             {"R_SNFeTE_SNFeTNS_E", {"NR_CNPJE"}, "SNFeTE"}},
            .indices = {{"XIE1SNFeTNS", {"NR_CHAVE"}},
                        {"XIE2SNFeTNS", {"NR_PLACA"}},
                        {"XAK1SNFeTNS", {"NR_CHAVE"}, true}},
            .chaveNaCriacao = false,
            .gerador = "gn_snfetns_id_nota"};
}

// Entry and exit items share one layout; only the names differ.
Tabela itens(std::string_view nome, std::string_view chave, std::string_view estrangeira,
             std::string_view nota, std::string_view indiceProduto, std::string_view indiceEan) {
    // Eleven base columns come first. The extra tax groups are then appended as adic columns.
    Tabela t{.nome = nome,
             .colunas = {req("ID_NOTA", kInt), req("NR_ITEM", kInt), opc("CD_PROD", v(60)),
                         opc("CD_EAN", v(30)), opc("DS_PROD", v(120)), opc("NR_NCM", v(30)),
                         opc("NR_CFOP", v(30)), opc("DS_UNID", v(7)), opc("QT_PROD", kN10_4),
                         opc("VR_UNIT", esquema_itens::kValorUnitario), opc("VR_TOTAL", kN12_3)},
             .chave = {chave, {"ID_NOTA", "NR_ITEM"}},
             .estrangeiras = {{estrangeira, {"ID_NOTA"}, nota}},
             .indices = {{indiceProduto, {"CD_PROD"}}, {indiceEan, {"CD_EAN"}}},
             .chaveNaCriacao = false,
             .gerador = {}};
    // The three groups are appended in this order, which fixes the order of the extra columns.
    for (const auto& grupo :
         {std::span<const esquema_itens::CampoItem>(esquema_itens::kTotaisImpostos),
          std::span<const esquema_itens::CampoItem>(esquema_itens::kTributacao),
          std::span<const esquema_itens::CampoItem>(esquema_itens::kGruposIcmsPisCofins)}) {
        for (const auto& campo : grupo) t.colunas.push_back(adic(campo.nome, campo.tipo));
    }
    return t;
}

// Entry and exit note files share one layout too.
Tabela arquivosNota(std::string_view nome, std::string_view chave, std::string_view estrangeira,
                    std::string_view nota) {
    // The file row shares the note's ID_NOTA as its whole key, so a note has at most one file row.
    return {.nome = nome,
            .colunas = {req("ID_NOTA", kInt), opc("DF_XML", kBin), opc("DF_DANFE", kBin),
                        opc("DF_XMLCAN", kBin), opc("DF_XMLCCE", kBin)},
            .chave = {chave, {"ID_NOTA"}},
            .estrangeiras = {{estrangeira, {"ID_NOTA"}, nota}},
            .indices = {},
            .chaveNaCriacao = false,
            .gerador = {}};
}

// Six party roles each carry a foreign key to SNFeTE. Only the unique NR_CHAVE index is declared,
// and TP_FORPAG is an adic column.
Tabela conhecimentos() {
    return {.nome = "SNFeTCT",
            .colunas = {id("ID_CT"),
                        opc("NR_CT", kInt),
                        opc("DS_SERIE", v(10)),
                        opc("DT_EMISSAO", kData),
                        opc("SQ_MSG", kInt),
                        opc("DT_PROC", kData),
                        opc("DT_MSG", kData),
                        opc("HR_MSG", kHora),
                        opc("VR_TOTAL", kN12_3),
                        opc("NR_CNPJE", v(20)),
                        opc("NR_CNPJD", v(20)),
                        opc("NR_CNPJR", v(20)),
                        opc("NR_CNPJEX", v(20)),
                        opc("NR_CNPJRC", v(20)),
                        opc("NR_CNPJT", v(20)),
                        opc("NR_CHAVE", v(50)),
                        opc("DS_PROTOCOLO", kTexto),
                        opc("FG_PROC", v(1)),
                        opc("ST_CTE", kInt),
                        opc("FG_EXP", v(1)),
                        opc("NR_PROTOCOLO", v(20)),
                        opc("DS_VERSAO", v(5)),
                        adic("TP_FORPAG", v(1))},
            .chave = {"XPKSNFeTCT", {"ID_CT"}},
            .estrangeiras = {{"R_SNFeTE_SCTeTCT_D", {"NR_CNPJD"}, "SNFeTE"},
                             {"R_SNFeTE_SCTeTCT_E", {"NR_CNPJE"}, "SNFeTE"},
                             {"R_SNFeTE_SCTeTCT_R", {"NR_CNPJR"}, "SNFeTE"},
                             {"R_SNFeTE_SCTeTCT_EX", {"NR_CNPJEX"}, "SNFeTE"},
                             {"R_SNFeTE_SCTeTCT_RC", {"NR_CNPJRC"}, "SNFeTE"},
                             {"R_SNFeTE_SCTeTCT_T", {"NR_CNPJT"}, "SNFeTE"}},
            .indices = {{"XAK1SNFeTCT", {"NR_CHAVE"}, true}},
            .chaveNaCriacao = false,
            .gerador = "gn_snfetct_id_ct"};
}

// Same shape as the note files, keyed by ID_CT, with DF_DACTE in place of DF_DANFE.
Tabela arquivosConhecimento() {
    return {.nome = "SNFeTCTF",
            .colunas = {req("ID_CT", kInt), opc("DF_XML", kBin), opc("DF_DACTE", kBin),
                        opc("DF_XMLCAN", kBin), opc("DF_XMLCCE", kBin)},
            .chave = {"XPKSNFeTCTF", {"ID_CT"}},
            .estrangeiras = {{"R_SNFeCTE_SNFeTCTF", {"ID_CT"}, "SNFeTCT"}},
            .indices = {},
            .chaveNaCriacao = false,
            .gerador = {}};
}

// The carried notes' ID_NOTA and NR_CHAVE are indexed but have no foreign key, so a carried note
// need not be on file.
Tabela notasDoConhecimento() {
    return {.nome = "SNFeTCTN",
            .colunas = {req("ID_CT", kInt), req("SQ_NOTA", kInt), opc("TP_NOTA", v(1)),
                        opc("ID_NOTA", kInt), opc("NR_CHAVE", v(50))},
            .chave = {"XPKSNFeTCTN", {"ID_CT", "SQ_NOTA"}},
            .estrangeiras = {{"R_SNFeCTE_SNFeTCTN", {"ID_CT"}, "SNFeTCT"}},
            .indices = {{"XIE1SNFeTCTN", {"ID_NOTA"}}, {"XIE2SNFeTCTN", {"NR_CHAVE"}}},
            .chaveNaCriacao = false,
            .gerador = {}};
}

// ID_LOG comes from gn_snfetl_id_log, and DT_LOG and TP_LOG are indexed.
Tabela registroEventos() {
    return {.nome = "SNFeTL",
            .colunas = {id("ID_LOG"), opc("DT_LOG", kData), opc("HR_LOG", kHora),
                        opc("DS_LOG", kTexto), opc("NR_CHAVE", v(50)), opc("NM_ENTIDADE", v(100)),
                        opc("NR_NOTA", kInt), opc("DS_SERIE", v(10)), opc("DT_EMISSAO", kData),
                        opc("DS_ARQUIVO", kTexto), opc("TP_LOG", v(1)), opc("TP_NOTA", v(1))},
            .chave = {"XPKSNFeTL", {"ID_LOG"}},
            .estrangeiras = {},
            .indices = {{"XIE1SNFeTL", {"DT_LOG"}}, {"XIE2SNFeTL", {"TP_LOG"}}},
            .chaveNaCriacao = false,
            .gerador = "gn_snfetl_id_log"};
}

// Keyed by CD_USUARIO; DS_ACESSO is binary.
Tabela usuarios() {
    return {.nome = "SNFeTU",
            .colunas = {req("CD_USUARIO", v(10)), opc("NM_USUARIO", v(50)), opc("DS_SENHA", kTexto),
                        opc("DS_ACESSO", kBin)},
            .chave = {"XPKSNFeTU", {"CD_USUARIO"}},
            .estrangeiras = {},
            .indices = {},
            .chaveNaCriacao = false,
            .gerador = {}};
}

// There are no foreign keys. Four indexes lead with the recipient NR_CNPJD, and XIE5 serves
// lookups by access key alone, such as destinatarioDaChave's query on nr_chave.
Tabela notasDestinadas() {
    return {
        .nome = "SNFeTNM",
        .colunas = {id("ID_NOTA"), opc("NR_NOTA", kInt), opc("DS_SERIE", v(10)),
                    opc("DT_EMISSAO", kData), opc("DT_PROC", kData), opc("VR_TOTAL", kN12_3),
                    opc("NR_CNPJD", v(20)), opc("NR_CNPJE", v(20)), opc("DS_RAZAOSOCIAL", v(100)),
                    opc("NR_IE", v(20)), opc("NR_CHAVE", v(50)), opc("NR_NSU", kTipoNSU),
                    opc("TP_OPERACAO", v(1)), opc("ST_NFE", kInt), opc("ST_MANIFESTO", kInt),
                    opc("FG_CIENCIA", v(1)), opc("FG_CONFIRMACAO", v(1)), opc("FG_DESCONHEC", v(1)),
                    opc("FG_OPNAOREALIZ", v(1)), opc("FG_DOWNLOAD", v(1)),
                    // Older databases get it as VARCHAR(2) from the column additions.
                    opc("FG_PROC", v(1))},
        .chave = {"XPKSNFeTNM", {"ID_NOTA"}},
        .estrangeiras = {},
        .indices = {{"XIE1SNFeTNM", {"NR_CNPJD", "NR_NOTA", "DS_SERIE"}},
                    {"XIE2SNFeTNM", {"NR_CNPJD", "DT_EMISSAO"}},
                    {"XIE3SNFeTNM", {"NR_CNPJD", "NR_CHAVE"}},
                    {"XIE4SNFeTNM", {"NR_CNPJD", "ST_MANIFESTO"}},
                    {"XIE5SNFETNM", {"NR_CHAVE"}}},
        .chaveNaCriacao = false,
        .gerador = "gn_snfetnm_id_nota"};
}

// Keyed by note and event; no foreign key ties ID_NOTA to SNFeTNM.
Tabela eventosManifesto() {
    return {.nome = "SNFeTNME",
            .colunas = {req("ID_NOTA", kInt), req("ID_EVENTO", kInt), opc("NR_PROTOCOLO", v(20)),
                        opc("DT_EVENTO", kData), opc("DT_PROC", kData), opc("TP_OPERACAO", v(1)),
                        opc("CD_STATUS", v(5)), opc("DS_MOTIVO", v(255))},
            .chave = {"XPKSNFeTNME", {"ID_NOTA", "ID_EVENTO"}},
            .estrangeiras = {},
            .indices = {},
            .chaveNaCriacao = false,
            .gerador = {}};
}

// Keyed by the access key alone, so each key has at most one row.
Tabela cancelamentos() {
    return {.nome = "SNFeTNC",
            .colunas = {req("NR_CHAVE", v(50)), opc("ST_NFE", kInt), opc("DT_CANC", kData)},
            .chave = {"XPKSNFeTNC", {"NR_CHAVE"}},
            .estrangeiras = {},
            .indices = {},
            .chaveNaCriacao = false,
            .gerador = {}};
}

// Filled by the ERP, which supplies ID_NOTA itself (an identity on SQL Server).
Tabela filaManifesto() {
    // This is the only table with chaveNaCriacao set. Its id column has no generator, since the
    // values come from the ERP.
    return {
        .nome = "SNFETNMQLV",
        .colunas = {id("ID_NOTA"), req("NR_CNPJE", v(20)), req("NR_CHAVE", v(50)),
                    req("TP_EVENTO", kInt), req("CD_ORGAO", kInt), opc("DS_JUST", v(255)),
                    opc("CD_CSTAT", kInt), opc("DS_MOTIVO", v(255)), adic("DT_INCLUSAO", kData)},
        .chave = {"XPKSNFETNMQLV", {"ID_NOTA"}},
        .estrangeiras = {},
        .indices = {},
        .chaveNaCriacao = true,
        .gerador = {}};
}

// The SAT receipt tables are written by another system; ID_SAT is its value,
// not ours, so it is a plain required key with no generator.
Tabela cuponsSat() {
    // Has no foreign keys and no indexes beyond the primary key.
    return {.nome = "SNFeTSAT",
            .colunas = {req("ID_SAT", kInt), opc("NR_CNF", kInt), opc("NR_SAT", kInt),
                        opc("NR_CFE", kInt), opc("DT_EMISSAO", kData), opc("DT_PROC", kData),
                        opc("VR_TOTAL", kN12_3), opc("NR_CNPJE", v(20)), opc("NR_CHAVE", v(50)),
                        opc("ST_SAT", kInt), opc("FG_EXP", v(1)), opc("NR_CPF", v(20)),
                        opc("NM_DEST", v(100)), opc("DS_VERSAO", v(5)), opc("NR_CAIXA", kInt)},
            .chave = {"XPKSNFeTSAT", {"ID_SAT"}},
            .estrangeiras = {},
            .indices = {},
            .chaveNaCriacao = false,
            .gerador = {}};
}

// VR_UNIT is a literal NUMERIC(12,4), not esquema_itens::kValorUnitario, and none of the note
// items' extra groups are appended here.
Tabela itensSat() {
    return {.nome = "SNFeTSATI",
            .colunas = {req("ID_SAT", kInt), req("NR_ITEM", kInt), opc("CD_PROD", v(60)),
                        opc("CD_EAN", v(30)), opc("DS_PROD", v(120)), opc("NR_NCM", v(30)),
                        opc("NR_CFOP", v(30)), opc("DS_UNID", v(7)), opc("QT_PROD", kN10_4),
                        opc("VR_UNIT", kN12_4), opc("VR_TOTAL", kN12_3)},
            .chave = {"XPKSNFeTSATI", {"ID_SAT", "NR_ITEM"}},
            .estrangeiras = {{"R_SNFeTSAT_SNFeTSATI", {"ID_SAT"}, "SNFeTSAT"}},
            .indices = {},
            .chaveNaCriacao = false,
            .gerador = {}};
}

// Keyed by ID_SAT, with a foreign key to SNFeTSAT.
Tabela arquivosSat() {
    return {.nome = "SNFeTSATF",
            .colunas = {req("ID_SAT", kInt), opc("DF_XML", kBin), opc("DF_XMLCAN", kBin)},
            .chave = {"XPKSNFeTSATF", {"ID_SAT"}},
            .estrangeiras = {{"R_SNFeTSAT_SNFeTSATF", {"ID_SAT"}, "SNFeTSAT"}},
            .indices = {},
            .chaveNaCriacao = false,
            .gerador = {}};
}

// The order matters: each table comes after the tables its foreign keys name, for example SNFeTM
// and SNFeTE before SNFeTNE, and SNFeTNE before its items and files.
std::vector<Tabela> montaTabelas() {
    return {mensagens(),
            entidades(),
            notasEntrada(),
            itens("SNFeTNEI", "XPKSNFeTNEI", "R_SNFeTNE_SNFeTNEI", "SNFeTNE", "IDX_SNFETNEI",
                  "IDX_SNFETNEI2"),
            arquivosNota("SNFeTNEF", "XPKSNFeTNEF", "R_SNFeTNE_SNFeTNEF", "SNFeTNE"),
            notasSaida(),
            itens("SNFeTNSI", "XPKSNFeTNSI", "R_SNFeTNS_SNFeTNSI", "SNFeTNS", "IDX_SNFETNSI",
                  "IDX_SNFETNSI2"),
            arquivosNota("SNFeTNSF", "XPKSNFeTNSF", "R_SNFeTNS_SNFeTNSF", "SNFeTNS"),
            conhecimentos(),
            arquivosConhecimento(),
            notasDoConhecimento(),
            registroEventos(),
            usuarios(),
            notasDestinadas(),
            eventosManifesto(),
            cancelamentos(),
            filaManifesto(),
            cuponsSat(),
            itensSat(),
            arquivosSat()};
}

// These are the same five names the tables above carry in gerador.
constexpr std::array<std::string_view, 5> kGeradores{
    "gn_snfetns_id_nota", "gn_snfetne_id_nota", "gn_snfetct_id_ct",
    "gn_snfetl_id_log",   "gn_snfetnm_id_nota",
};

}  // namespace

// This is a linear search by mesmoNome and returns nullptr when nothing matches. The pointer lives
// as long as this Tabela.
const Coluna* Tabela::coluna(std::string_view nomeColuna) const {
    auto it = std::find_if(colunas.begin(), colunas.end(),
                           [&](const Coluna& c) { return mesmoNome(c.nome, nomeColuna); });
    return it == colunas.end() ? nullptr : &*it;
}

// Built on the first call. A static local's initialization is thread-safe from C++11, and every
// later call returns the same vector.
const std::vector<Tabela>& tabelasEsquema() {
    static const std::vector<Tabela> tabelas = montaTabelas();
    return tabelas;
}

// Returns nullptr when no table matches. Otherwise it points into the static vector, which lasts
// for the program's life.
const Tabela* procuraTabela(std::string_view nome) {
    const auto& tabelas = tabelasEsquema();
    auto it = std::find_if(tabelas.begin(), tabelas.end(),
                           [&](const Tabela& t) { return mesmoNome(t.nome, nome); });
    return it == tabelas.end() ? nullptr : &*it;
}

// The span views a constexpr array with static storage, so it never dangles.
std::span<const std::string_view> geradoresEsquema() {
    return kGeradores;
}

}  // namespace fiscora
