// The manifest grid's search on a real database: the manifest query with the
// page's filters, each value bound. The shown state and flags come from the
// event history where the stored ones say nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "consulta/consulta_grade.h"
#include "consulta/definicoes_grade.h"
#include "consulta/filtros_pesquisa.h"
#include "db/monta_sql.h"
#include "support/banco_teste.h"

namespace fiscora {
namespace {

// Recipient of notes 1 and 2, written in digits only.
constexpr const char* kEmpresa = "11222333000181";
// An alphanumeric CNPJ: compared as text, it is no number.
constexpr const char* kEmpresaAlfa = "12ABC34501DE35";

// Fixture over the manifest tables. SetUp files four notes and their event history, pesquisa runs
// the grid's page statement with a filter, and ids reads the note ids back in row order.
class ManifestoConsulta : public ::testing::Test {
protected:
    void SetUp() override {
        banco.criaEsquema();
        //      id, company,       note, series, day, st_nfe, st_manifesto, flag ciencia
        nota(1, kEmpresa, 10, "1", 3, 1, 0, "N");
        // Note 2 alone has st_nfe 3, the value the "cancelled notes" case filters on.
        nota(2, kEmpresa, 20, "1", 4, 3, 0, "N");
        // Note 3 alone has a stored manifest state (1) and its flag set, with no history rows.
        nota(3, kEmpresaAlfa, 30, "2", 4, 1, 1, "S");
        nota(4, kEmpresaAlfa, 40, "2", 5, 1, 0, "N");
        // Row 1 has no stored state, but its awareness was registered (135).
        evento(1, 1, "4", "135");
        // Row 4's confirmation was refused: shown as the latest code, flag unset.
        evento(4, 1, "1", "573");
        // Event 2 is the later event for note 4, so its operation 2 is the state shown, although
        // its status 999 is neither 135 nor 136.
        evento(4, 2, "2", "999");
    }

    // The key is a fixed prefix followed by 100 + id, so only note 3's key ends in 103.
    void nota(int id, const char* cnpj, int numero, const char* serie, int dia, int stNfe,
              int stManifesto, const char* ciencia) {
        banco.conexao().executa(
            "INSERT INTO snfetnm (id_nota, nr_cnpjd, nr_nota, ds_serie, dt_emissao, st_nfe, "
            "st_manifesto, fg_ciencia, nr_chave, nr_cnpje, tp_operacao, vr_total) VALUES (:id, "
            ":cnpj, :nr, :serie, :dt, :st, :mani, :ciencia, :chave, :emit, 'E', 10)",
            {{"id", std::int64_t{id}},
             {"cnpj", std::string(cnpj)},
             {"nr", std::int64_t{numero}},
             {"serie", std::string(serie)},
             {"dt", DataHora{2026, 3, dia, 0, 0, 0}},
             {"st", std::int64_t{stNfe}},
             {"mani", std::int64_t{stManifesto}},
             {"ciencia", std::string(ciencia)},
             {"chave", "4326031234567800019955001000000" + std::to_string(100 + id)},
             {"emit", std::string("99888777000166")}});
    }

    // Files one history row for a note: event number, operation type and status code.
    void evento(int id, int evento, const char* operacao, const char* status) {
        banco.conexao().executa(
            "INSERT INTO snfetnme (id_nota, id_evento, tp_operacao, cd_status) "
            "VALUES (:id, :ev, :op, :st)",
            {{"id", std::int64_t{id}},
             {"ev", std::int64_t{evento}},
             {"op", std::string(operacao)},
             {"st", std::string(status)}});
    }

    Resultado pesquisa(FiltroManifesto f) {
        // A filter left at the default DataHora covers the whole of March, so cases that change no
        // dates see all four notes.
        if (f.inicio == DataHora{}) f.inicio = DataHora{2026, 3, 1, 0, 0, 0};
        if (f.fim == DataHora{}) f.fim = DataHora{2026, 3, 31, 0, 0, 0};
        // The statement is assembled the way the grid does it: base, key, key field and sum come
        // from the grid definition, and the conditions come from the filter.
        const DefinicaoGrade& g = gradeManifesto();
        ConsultaGrade c;
        c.base = montaSql(g.lista, false, banco.conexao().tipo());
        c.chave = g.chave;
        c.campoChave = g.campoChave;
        c.soma = g.soma;
        c.condicoes = condicoesManifesto(f);
        return banco.conexao().consulta(c.sqlPagina(banco.conexao().tipo(), false),
                                        c.parametrosPagina({}, 100));
    }

    static std::vector<std::int64_t> ids(const Resultado& r) {
        std::vector<std::int64_t> v;
        for (const auto& linha : r.linhas) {
            // A missing or non-integer id becomes -1, so it fails the comparison rather than
            // vanishing.
            v.push_back(inteiroDoValor(linha[r.coluna("ID_NOTA")]).value_or(-1));
        }
        return v;
    }

    teste::BancoTeste banco;
};

// Each case starts from an empty filter, changes one field and expects these ids in this order.
TEST_F(ManifestoConsulta, EachFilterNarrowsTheRowsByItsBoundValue) {
    const struct {
        const char* caso;
        void (*ajusta)(FiltroManifesto&);
        std::vector<std::int64_t> esperado;
    } casos[] = {
        {"every company", [](FiltroManifesto&) {}, {1, 2, 3, 4}},
        {"one company", [](FiltroManifesto& f) { f.cnpjDestinatario = kEmpresa; }, {1, 2}},
        {"an alphanumeric CNPJ",
         [](FiltroManifesto& f) { f.cnpjDestinatario = kEmpresaAlfa; },
         {3, 4}},
        {"a quote in the CNPJ is a character",
         [](FiltroManifesto& f) { f.cnpjDestinatario = "1' OR '1'='1"; },
         {}},
        {"the period",
         [](FiltroManifesto& f) {
             // Start and end on the same day still keep day 4, so the end day is included, giving
             // notes 2 and 3.
             f.inicio = DataHora{2026, 3, 4, 0, 0, 0};
             f.fim = DataHora{2026, 3, 4, 0, 0, 0};
         },
         {2, 3}},
        {"cancelled notes", [](FiltroManifesto& f) { f.situacaoNFe = 3; }, {2}},
        {"stored state: confirmed", [](FiltroManifesto& f) { f.manifesto = 2; }, {3}},
        {"stored state: none", [](FiltroManifesto& f) { f.manifesto = 1; }, {1, 2, 4}},
        {"series", [](FiltroManifesto& f) { f.serie = "2"; }, {3, 4}},
        {"numbers from", [](FiltroManifesto& f) { f.numeroInicial = "20"; }, {2, 3, 4}},
        {"numbers up to", [](FiltroManifesto& f) { f.numeroFinal = "30"; }, {1, 2, 3}},
        {"a number that is no number counts as none",
         [](FiltroManifesto& f) { f.numeroInicial = "2x"; },
         {1, 2, 3, 4}},
        {"the key", [](FiltroManifesto& f) { f.chave = "%103"; }, {3}},
        {"the issuer", [](FiltroManifesto& f) { f.cnpjEmitente = "998887%"; }, {1, 2, 3, 4}},
    };
    // Manifest filter 2 finds the note stored as 1, and filter 1 finds those stored as 0. These
    // include note 1, whose shown state is 4, so the filter reads the stored column. Number bounds
    // are inclusive: from 20 gives 20, 30, 40, and up to 30 gives 10, 20, 30.
    for (const auto& c : casos) {
        FiltroManifesto f;
        c.ajusta(f);
        // The quoted CNPJ matches no row instead of every row, since it is compared as text. "2x"
        // drops the lower bound. "%103" and "998887%" act as patterns, the first matching only the
        // key that ends in 103.
        EXPECT_EQ(ids(pesquisa(f)), c.esperado) << c.caso;
    }
}

TEST_F(ManifestoConsulta, TheShownStateAndFlagsComeFromTheHistoryWhereTheStoredOnesSayNothing) {
    // The default filter gives the four notes in id order, so row i is note i + 1.
    const Resultado r = pesquisa({});
    ASSERT_EQ(r.linhas.size(), 4U);
    const auto texto = [&r](int linha, const char* coluna) {
        const Valor& v = r.linhas[static_cast<std::size_t>(linha)][r.coluna(coluna)];
        if (const auto n = inteiroDoValor(v)) return std::to_string(*n);
        if (const auto* s = std::get_if<std::string>(&v)) return *s;
        return std::string();
    };
    // Note 1 stores 0 and "N", but its history holds operation 4 with status 135, so the grid
    // shows state 4 and awareness flag S.
    EXPECT_EQ(texto(0, "ST_MANIFESTO"), "4");
    EXPECT_EQ(texto(0, "FG_CIENCIA"), "S");
    // Nothing stored, nothing sent: the sub-select finds no row.
    EXPECT_EQ(textoSituacao(situacoesManifestoDestinadas(), texto(1, "ST_MANIFESTO")),
              "Sem manifestação");
    // Note 3's stored state 1 and flag S are shown as they are stored.
    EXPECT_EQ(texto(2, "ST_MANIFESTO"), "1");
    EXPECT_EQ(texto(2, "FG_CIENCIA"), "S");
    // The latest history row, whatever its status; no flag without 135/136.
    EXPECT_EQ(texto(3, "ST_MANIFESTO"), "2");
    EXPECT_EQ(texto(3, "FG_CONFIRMACAO"), "N");
    EXPECT_EQ(texto(3, "FG_DESCONHEC"), "N");
    // The note's own 'E' reads as Entrada in the operation captions, whatever operation codes its
    // history holds.
    EXPECT_EQ(textoSituacao(situacoesOperacaoManifesto(), texto(3, "TP_OPERACAO")), "Entrada");
}

}  // namespace
}  // namespace fiscora
