#include "consulta/consulta_grade.h"

#include <gtest/gtest.h>

#include "consulta/definicoes_grade.h"
#include "db/monta_sql.h"

namespace fiscora {
namespace {

// The totals of every grid count the rows of its own FROM clause, whatever
// sub-selects its select list carries, on every engine.
TEST(ConsultaGrade, TotalsKeepOnlyTheFromClause) {
    for (const DefinicaoGrade* g :
         {&gradeEntidades(), &gradeEntradas(), &gradeSaidas(), &gradeCTe(), &gradeRegistros(),
          &gradeMensagens(), &gradeSAT(), &gradeManifesto()}) {
        for (const TipoBanco tipo :
             {TipoBanco::Firebird, TipoBanco::SqlServer, TipoBanco::Oracle}) {
            ConsultaGrade c;
            c.base = MontaSQL(g->lista, false, tipo);
            c.chave = g->chave;
            c.soma = g->soma;
            c.condicoes = {{"x = :a", {{"a", std::int64_t{1}}}}};
            const std::string sql = c.sqlTotais();
            const auto from = sql.find("FROM snfet");
            ASSERT_NE(from, std::string::npos) << g->nome;
            EXPECT_EQ(sql.substr(0, sql.find('\n')),
                      g->soma.empty()
                          ? "SELECT COUNT(*) AS QT_LINHAS"
                          : "SELECT COUNT(*) AS QT_LINHAS, SUM(" + g->soma + ") AS VR_SOMA")
                << g->nome;
            EXPECT_EQ(sql.find("ST_MANIFESTO2"), std::string::npos) << g->nome;
            EXPECT_NE(sql.find("\nWHERE (x = :a)"), std::string::npos) << sql;
        }
    }
}

TEST(ConsultaGrade, PagesFollowTheKeyWithBoundLimits) {
    ConsultaGrade c;
    c.base = "SELECT * FROM snfetl";
    c.chave = "snfetl.id_log";
    c.condicoes = {{"a = :a", {{"a", std::int64_t{1}}}}};
    EXPECT_EQ(c.sqlPagina(TipoBanco::Firebird, false),
              "SELECT * FROM snfetl\nWHERE (a = :a)\nORDER BY snfetl.id_log\nROWS :qt_pagina");
    EXPECT_EQ(c.sqlPagina(TipoBanco::SqlServer, true),
              "SELECT * FROM snfetl\nWHERE (a = :a)\n  AND snfetl.id_log > :ch_ultima\n"
              "ORDER BY snfetl.id_log\nOFFSET 0 ROWS FETCH NEXT :qt_pagina ROWS ONLY");
    const Valor ultima = std::int64_t{41};
    const Parametros p = c.parametrosPagina({ultima}, 200);
    ASSERT_EQ(p.size(), 3U);
    EXPECT_EQ(p[1].first, "ch_ultima");
    EXPECT_EQ(p[2], (std::pair<std::string, Valor>{"qt_pagina", std::int64_t{200}}));
}

// Sorted by a column, a page follows the last row's value of it and its key,
// the value bound; NULL comes first ascending and last descending on every
// engine (SQL Server does so by itself and knows no NULLS clause).
TEST(ConsultaGrade, ASortedPageFollowsTheColumnThenTheKey) {
    ConsultaGrade c;
    c.base = "SELECT * FROM snfetl";
    c.chave = "snfetl.id_log";
    const struct {
        bool decrescente;
        bool nula;
        TipoBanco tipo;
        std::string depois;
        std::string ordem;
    } casos[] = {
        {false, false, TipoBanco::Firebird,
         "((n = :ch_ordem AND snfetl.id_log > :ch_ultima) OR n > :ch_ordem)",
         "n NULLS FIRST, snfetl.id_log"},
        {false, true, TipoBanco::Oracle,
         "((n IS NULL AND snfetl.id_log > :ch_ultima) OR n IS NOT NULL)",
         "n NULLS FIRST, snfetl.id_log"},
        {true, false, TipoBanco::SqlServer,
         "((n = :ch_ordem AND snfetl.id_log > :ch_ultima) OR n < :ch_ordem OR n IS NULL)",
         "n DESC, snfetl.id_log"},
        {true, true, TipoBanco::Firebird, "((n IS NULL AND snfetl.id_log > :ch_ultima))",
         "n DESC NULLS LAST, snfetl.id_log"},
    };
    for (const auto& caso : casos) {
        c.ordem = OrdemGrade{"n", "NR_NOTA", caso.decrescente};
        const std::string sql = c.sqlPagina(caso.tipo, true, caso.nula);
        EXPECT_NE(sql.find("\nWHERE " + caso.depois + "\n"), std::string::npos) << sql;
        EXPECT_NE(sql.find("\nORDER BY " + caso.ordem + "\n"), std::string::npos) << sql;
        EXPECT_EQ(c.sqlPagina(caso.tipo, false).find("ch_"), std::string::npos);
    }
    const Valor ultimo = std::int64_t{3};
    const Parametros p = c.parametrosPagina({std::int64_t{41}}, 200, &ultimo);
    ASSERT_EQ(p.size(), 3U);
    EXPECT_EQ(p[0], (std::pair<std::string, Valor>{"ch_ordem", std::int64_t{3}}));
}

}  // namespace
}  // namespace fiscora
