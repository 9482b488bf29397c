// The management tab's statements on a real Firebird database: the volume
// chart's days add up the notes of the period, the tax chart the taxes of
// their items whatever their number, the tax table lists every note once
// with its items counted; the engine adaptations and the caption rule.

#include "consulta/gerencial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "consulta/formatos.h"
#include "support/banco_teste.h"

namespace fiscora {
namespace {

// Fixture on a test database. SetUp files notes dated March 2026 through nota, and linhas runs one
// management statement over 1 to 10 March and turns each row into text.
class Gerencial : public ::testing::Test {
protected:
    void SetUp() override {
        banco.criaEsquema();
        // Entities "1" and "2" are the issuer and the recipient that every note below names in
        // nr_cnpje and nr_cnpjd.
        for (const char* cnpj : {"1", "2"}) {
            banco.conexao().executa("INSERT INTO snfete (nr_cnpj, nm_entidade) VALUES (:c, 'E')",
                                    {{"c", std::string(cnpj)}});
        }
        //    id, day, total,  item ICMS values
        nota(1, 3, "100.00", {"10.00", "2.50"});
        nota(2, 3, "50.00", {"1.25"});
        nota(3, 5, "70.00", {});
        // Day 20 falls after the 10 March end that linhas passes, so its 999.00 and 99.00 must
        // appear in no total.
        nota(4, 20, "999.00", {"99.00"});  // outside the period
    }

    // Files one note using the id as its number and key, then one item per ICMS value, each with
    // total 1 and PIS 0.5. An empty list leaves the note with no items.
    void nota(int id, int dia, const char* total, const std::vector<const char*>& icms) {
        banco.conexao().executa(
            "INSERT INTO snfetne (id_nota, nr_nota, ds_serie, dt_emissao, nr_cnpje, nr_cnpjd, "
            "nr_chave, vr_total) VALUES (:id, :id, '1', :dt, '1', '2', :chave, :total)",
            {{"id", std::int64_t{id}},
             {"dt", DataHora{2026, 3, dia, 0, 0, 0}},
             {"chave", std::to_string(id)},
             {"total", Decimal{total}}});
        // Item numbers restart at 1 for each note, so (id_nota, nr_item) never repeats.
        std::int64_t item = 0;
        for (const char* v : icms) {
            banco.conexao().executa(
                "INSERT INTO snfetnei (id_nota, nr_item, vr_total, vr_icms, vr_pis) VALUES (:id, "
                ":item, 1, :icms, 0.5)",
                {{"id", std::int64_t{id}}, {"item", ++item}, {"icms", Decimal{v}}});
        }
    }

    // Joins the text of the named columns of each row with single spaces, looking each column up
    // by name, so a test compares whole rows in their order.
    std::vector<std::string> linhas(ConsultaGerencial consulta,
                                    const std::vector<std::string>& colunas) {
        const Resultado r =
            consultaGerencial(banco.conexao(), consulta, true, DataHora{2026, 3, 1, 0, 0, 0},
                              DataHora{2026, 3, 10, 0, 0, 0});
        std::vector<std::string> textos;
        for (const auto& l : r.linhas) {
            std::string t;
            for (const auto& c : colunas)
                t += (t.empty() ? "" : " ") + textoSimples(l[r.coluna(c)]);
            textos.push_back(t);
        }
        return textos;
    }

    teste::BancoTeste banco;
};

TEST_F(Gerencial, TheChartsAddUpTheNotesAndTheirItemsPerDayOfThePeriod) {
    // Day 3 holds notes 1 and 2, giving 100.00 + 50.00 = 150. Day 5 holds only note 3. Note 4 is
    // left out by the period.
    EXPECT_EQ(linhas(ConsultaGerencial::Volume, {"DIA", "TOTAL"}),
              (std::vector<std::string>{"3 150.000", "5 70.000"}));
    // ICMS on day 3 is 10.00 + 2.50 + 1.25 = 13.75, and PIS is 3 items × 0.50 = 1.50. Day 5 still
    // has a row, with zero taxes, though note 3 has no items.
    EXPECT_EQ(linhas(ConsultaGerencial::Impostos, {"DIA", "ICMS", "PIS"}),
              (std::vector<std::string>{"3 13.7500 1.5000", "5 0.0000 0.0000"}));
}

TEST_F(Gerencial, TheTableListsEveryNoteOnceWithItsItemsCounted) {
    // Note 1 counts 2 items and 10.00 + 2.50 = 12.50 of ICMS. Note 3 has no items yet still gets a
    // row with 0 items and zero ICMS. Each note appears once, however many items it has.
    EXPECT_EQ(
        linhas(ConsultaGerencial::TabelaImpostos, {"ID_NOTA", "QTD_ITENS", "#total_nota", "ICMS"}),
        (std::vector<std::string>{"1 2 100.000 12.5000", "2 1 50.000 1.2500",
                                  "3 0 70.000 0.0000"}));
}

TEST(GerencialTextos, EachEngineGetsItsDateFunctionsAndTheCaptionsReadAsWords) {
    EXPECT_NE(sqlGerencial(TipoBanco::SqlServer, "grafVolE").find("DATEPART(day ,DT_EMISSAO)"),
              std::string::npos);
    EXPECT_NE(sqlGerencial(TipoBanco::Oracle, "grafImpS")
                  .find("cast(extract(Day from DT_EMISSAO) as number(6))"),
              std::string::npos);
    EXPECT_NE(
        sqlGerencial(TipoBanco::Oracle, "tabeImpE").find("cast(a.id_nota as number(9)) id_nota"),
        std::string::npos);
    // On Firebird, the '#' marks of the column names are absent from the statement text.
    EXPECT_EQ(sqlGerencial(TipoBanco::Firebird, "tabeImpS").find('#'), std::string::npos);
    // A name that matches no statement throws std::out_of_range.
    EXPECT_THROW(sqlGerencial(TipoBanco::Firebird, "grafXyzE"), std::out_of_range);

    // Leading '#' or '@' is dropped. Otherwise underscores become spaces, each letter at the start
    // or after a non-letter is upper-cased, and the other letters are lower-cased, except after
    // '@', where the text is kept as written.
    const std::pair<const char*, const char*> legendas[] = {
        {"#total_nota", "Total Nota"}, {"QTD_ITENS", "Qtd Itens"}, {"#cofinsst", "Cofinsst"},
        {"@NR_CHAVE", "NR_CHAVE"},     {"a.b(c-d", "A.B(C-D"},
    };
    for (const auto& [coluna, legenda] : legendas) EXPECT_EQ(legendaGerencial(coluna), legenda);
    // A '#' prefix marks a summed column; without it, somaGerencial answers false.
    EXPECT_TRUE(somaGerencial("#cofins"));
    EXPECT_FALSE(somaGerencial("cofins"));
}

}  // namespace
}  // namespace fiscora
