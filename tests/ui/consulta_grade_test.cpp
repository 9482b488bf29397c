/*
 * Checks the SQL ConsultaGrade builds from a grid's base query: sqlTotais for every grid
 * definition on Firebird, SQL Server and Oracle, and sqlPagina with parametrosPagina for paging by
 * key. Conditions come out as a parenthesised WHERE, and a later page asks for rows past the last
 * key seen, with the page size passed as a bound parameter, not written into the text.
 */
#include "ui/consulta_grade.h"

#include <gtest/gtest.h>

#include "db/monta_sql.h"
#include "ui/definicoes_grade.h"

namespace fiscora {
namespace {

// The totals of every grid count the rows of its own FROM clause, whatever
// sub-selects its select list carries, on every engine.
TEST(ConsultaGrade, TotalsKeepOnlyTheFromClause) {
    for (const DefinicaoGrade* g :
         {&gradeEntidades(), &gradeEntradas(), &gradeSaidas(), &gradeCTe(), &gradeRegistros(),
          &gradeMensagens(), &gradeSAT()}) {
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
            // No select-list term such as ST_MANIFESTO2 may reach the totals query.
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
    // With the last key 41 and a page of 200, the list is the condition's a, then ch_ultima, then
    // qt_pagina = 200, in that order.
    const Parametros p = c.parametrosPagina({ultima}, 200);
    ASSERT_EQ(p.size(), 3U);
    EXPECT_EQ(p[1].first, "ch_ultima");
    EXPECT_EQ(p[2], (std::pair<std::string, Valor>{"qt_pagina", std::int64_t{200}}));
}

}  // namespace
}  // namespace fiscora
