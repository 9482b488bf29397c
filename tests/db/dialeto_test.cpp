/*
 * Checks the SQL fragments each engine's Dialeto writes: a row limit, a cast to text, a case-blind
 * contains condition with its rewritten value, and NULL-ordering suffixes. The first test compares
 * the strings for Firebird, SQL Server and Oracle by hand. The fixture then fills a four-row table
 * in the test database and runs the Firebird forms against it, checking which keys come back.
 * kContem pairs typed texts with the keys they should find, so the Firebird CONTAINING form and
 * the Oracle LIKE form are held to the same results.
 */
#include "db/dialeto.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/banco_teste.h"

namespace fiscora {
namespace {

// Each engine's forms, written out by hand.
TEST(Dialeto, EachEngineWritesItsOwnForms) {
    // For the input a%_\b, Firebird's CONTAINING keeps the value unchanged, while the LIKE form
    // uppercases it, puts a backslash before %, _ and the backslash, and wraps it in %, giving
    // %A\%\_\\B%.
    const struct {
        TipoBanco tipo;
        const char* limite;
        const char* texto;
        const char* contem;
        const char* valorContem;
        const char* crescente;
        const char* decrescente;
    } casos[] = {
        {TipoBanco::Firebird, "ROWS :n", "CAST(x.a AS VARCHAR(20))", "x.b CONTAINING :p", "a%_\\b",
         " NULLS FIRST", " NULLS LAST"},
        {TipoBanco::SqlServer, "OFFSET 0 ROWS FETCH NEXT :n ROWS ONLY", "CAST(x.a AS VARCHAR(20))",
         "UPPER(x.b) LIKE :p ESCAPE '\\'", "%A\\%\\_\\\\B%", "", ""},
        {TipoBanco::Oracle, "OFFSET 0 ROWS FETCH NEXT :n ROWS ONLY", "CAST(x.a AS VARCHAR2(20))",
         "UPPER(x.b) LIKE :p ESCAPE '\\'", "%A\\%\\_\\\\B%", " NULLS FIRST", " NULLS LAST"},
    };
    for (const auto& c : casos) {
        const Dialeto& d = dialeto(c.tipo);
        EXPECT_EQ(d.tipo, c.tipo);
        EXPECT_EQ(d.limiteLinhas(":n"), c.limite);
        EXPECT_EQ(d.comoTexto("x.a", 20), c.texto);
        const CondicaoTexto contem = d.contemSemCaixa("x.b", "p", "a%_\\b");
        EXPECT_EQ(contem.sql, c.contem);
        EXPECT_EQ(contem.valor, c.valorContem);
        // Ascending gets NULLS FIRST and descending NULLS LAST on Firebird and Oracle, both of
        // which put NULL below every value; SQL Server gets no suffix for either.
        EXPECT_EQ(d.nulosAbaixo(false), c.crescente);
        EXPECT_EQ(d.nulosAbaixo(true), c.decrescente);
    }
}

// Typed texts and the keys of the rows below that contain them, case-blind.
const std::vector<std::pair<std::string, std::vector<std::int64_t>>> kContem = {
    {"JO", {3, 4}}, {"o'b", {1}}, {"0%", {2}}, {"%", {2}}, {"_", {}}};

class DialetoFirebird : public teste::ComBancoTeste {
protected:
    void SetUp() override {
        banco.executa(
            {"CREATE TABLE t (k INTEGER NOT NULL PRIMARY KEY, n INTEGER, s VARCHAR(20))"});
        // Row 2 has a NULL n so the ordering checks show where NULL lands, and the texts hold a
        // quote, a percent sign and two case variants of jo for the contains checks.
        for (const auto& [k, n, s] : std::vector<std::tuple<int, Valor, std::string>>{
                 {1, std::int64_t{30}, "Maria O'Brien"},
                 {2, Nulo{}, "50% off"},
                 {3, std::int64_t{10}, "joao"},
                 {4, std::int64_t{123}, "Joana"}}) {
            conexao().executa("INSERT INTO t (k, n, s) VALUES (:k, :n, :s)",
                              {{"k", std::int64_t{k}}, {"n", n}, {"s", s}});
        }
    }

    // Runs the query and returns the first column of each row as an integer, in the order the
    // engine returns them.
    std::vector<std::int64_t> chaves(const std::string& sql, const Parametros& p = {}) {
        std::vector<std::int64_t> ks;
        for (const auto& l : conexao().consulta(sql, p).linhas) ks.push_back(inteiroDe(l.at(0)));
        return ks;
    }

    const Dialeto& d = dialeto(TipoBanco::Firebird);
};

// The embedded engine runs what its dialect writes: a bounded read, NULL
// below every value both ways, a number read as text, a case-blind match
// where a percent sign is only a character.
TEST_F(DialetoFirebird, TheEngineRunsItsForms) {
    // With ORDER BY k and a limit of 2 bound to :qt, only keys 1 and 2 come back.
    EXPECT_EQ(
        chaves("SELECT k FROM t ORDER BY k\n" + d.limiteLinhas(":qt"), {{"qt", std::int64_t{2}}}),
        (std::vector<std::int64_t>{1, 2}));
    // Ascending on n: NULL (key 2) first, then 10 (key 3), 30 (key 1) and 123 (key 4).
    EXPECT_EQ(chaves("SELECT k FROM t ORDER BY n" + std::string(d.nulosAbaixo(false)) + ", k"),
              (std::vector<std::int64_t>{2, 3, 1, 4}));
    EXPECT_EQ(chaves("SELECT k FROM t ORDER BY n DESC" + std::string(d.nulosAbaixo(true)) + ", k"),
              (std::vector<std::int64_t>{4, 1, 3, 2}));
    // The pattern %2% on n read as text matches only 123; 30 and 10 have no 2, and the NULL n of
    // key 2 matches nothing.
    EXPECT_EQ(chaves("SELECT k FROM t WHERE " + d.comoTexto("n", 20) + " LIKE :p" +
                         std::string(kEscapeLike) + " ORDER BY k",
                     {{"p", std::string("%2%")}}),
              (std::vector<std::int64_t>{4}));
    // JO finds joao and Joana whatever the case; o'b reaches O'Brien because the quote is bound,
    // not spliced; 0% and % find only 50% off, and _ finds nothing, since both are matched as
    // literal characters.
    for (const auto& [texto, esperadas] : kContem) {
        const CondicaoTexto c = d.contemSemCaixa("s", "p", texto);
        EXPECT_EQ(chaves("SELECT k FROM t WHERE " + c.sql + " ORDER BY k", {{"p", c.valor}}),
                  esperadas)
            << texto;
    }
}

// The LIKE form the other engines get, run here: its escaped pattern finds
// the same rows.
TEST_F(DialetoFirebird, TheLikeFormOfTheOtherEnginesFindsTheSameRows) {
    // The Oracle form is run on the embedded engine, so its backslash-escaped pattern must give
    // the same keys here as CONTAINING does.
    for (const auto& [texto, esperadas] : kContem) {
        const CondicaoTexto c = dialeto(TipoBanco::Oracle).contemSemCaixa("s", "p", texto);
        EXPECT_EQ(chaves("SELECT k FROM t WHERE " + c.sql + " ORDER BY k", {{"p", c.valor}}),
                  esperadas)
            << texto;
    }
}

}  // namespace
}  // namespace fiscora
