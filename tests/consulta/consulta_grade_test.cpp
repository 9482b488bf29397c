/*
 * Checks the SQL text that ConsultaGrade builds for a grid, and the parameters bound with it. The
 * base select, key columns, sort column and conditions are set as fields. sqlTotais turns them
 * into a count (and a sum when soma is set) over the base's FROM clause. sqlPagina turns them into
 * one page: it continues after, or before, the last row's key and sort value, or skips a bound
 * number of rows, with each engine's limit syntax. parametrosPagina gives the matching bound
 * values: the conditions' own parameters, then the ch_ values, then qt_salto and qt_pagina.
 */
#include "consulta/consulta_grade.h"

#include <gtest/gtest.h>

#include "consulta/definicoes_grade.h"
#include "db/monta_sql.h"

namespace fiscora {
namespace {

// The totals of every grid count the rows of its own FROM clause, whatever
// sub-selects its select list carries, on every engine.
TEST(ConsultaGrade, TotalsKeepOnlyTheFromClause) {
    // Eight grid definitions times three engines gives 24 statements, each checked on its own.
    for (const DefinicaoGrade* g :
         {&gradeEntidades(), &gradeEntradas(), &gradeSaidas(), &gradeCTe(), &gradeRegistros(),
          &gradeMensagens(), &gradeSAT(), &gradeManifesto()}) {
        for (const TipoBanco tipo :
             {TipoBanco::Firebird, TipoBanco::SqlServer, TipoBanco::Oracle}) {
            ConsultaGrade c;
            c.base = montaSql(g->lista, false, tipo);
            c.chave = g->chave;
            c.soma = g->soma;
            // A condition is an SQL fragment with its named parameters. The fragment is expected
            // in parentheses after WHERE, on its own line.
            c.condicoes = {{"x = :a", {{"a", std::int64_t{1}}}}};
            const std::string sql = c.sqlTotais();
            // Each grid's FROM is expected to start with "FROM snfet"; finding it shows the FROM
            // clause survived.
            const auto from = sql.find("FROM snfet");
            ASSERT_NE(from, std::string::npos) << g->nome;
            // The first line is the select list of the totals. Without soma it is COUNT alone;
            // with soma "x" it would be "SELECT COUNT(*) AS QT_LINHAS, SUM(x) AS VR_SOMA".
            EXPECT_EQ(sql.substr(0, sql.find('\n')),
                      g->soma.empty()
                          ? "SELECT COUNT(*) AS QT_LINHAS"
                          : "SELECT COUNT(*) AS QT_LINHAS, SUM(" + g->soma + ") AS VR_SOMA")
                << g->nome;
            // ST_MANIFESTO2 is a column of the Entradas grid's select list. Its absence shows that
            // the grid's own select list does not reach the totals.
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
    // With no last key, the Firebird page only orders by the key and limits with ROWS. With a last
    // key, the SQL Server page adds "key > :ch_ultima" and limits with OFFSET 0 … FETCH NEXT.
    EXPECT_EQ(c.sqlPagina(TipoBanco::Firebird, false),
              "SELECT * FROM snfetl\nWHERE (a = :a)\nORDER BY snfetl.id_log\nROWS :qt_pagina");
    EXPECT_EQ(c.sqlPagina(TipoBanco::SqlServer, true),
              "SELECT * FROM snfetl\nWHERE (a = :a)\n  AND snfetl.id_log > :ch_ultima\n"
              "ORDER BY snfetl.id_log\nOFFSET 0 ROWS FETCH NEXT :qt_pagina ROWS ONLY");
    const Valor ultima = std::int64_t{41};
    // There are three entries: the condition's own :a first, then ch_ultima (the last key, 41
    // here), then qt_pagina (200).
    const Parametros p = c.parametrosPagina({ultima}, 200);
    ASSERT_EQ(p.size(), 3U);
    EXPECT_EQ(p[1].first, "ch_ultima");
    EXPECT_EQ(p[2], (std::pair<std::string, Valor>{"qt_pagina", std::int64_t{200}}));
}

// Sorted by a column, a page follows the last row's value of it and its key,
// the value bound; NULL comes first ascending and last descending on every
// engine (SQL Server does so by itself and knows no NULLS clause).
TEST(ConsultaGrade, ASortedPageFollowsTheColumnThenTheKey) {
    // No conditions are set, so WHERE holds only the clause that continues after the last row.
    ConsultaGrade c;
    c.base = "SELECT * FROM snfetl";
    c.chave = "snfetl.id_log";
    // decrescente is the sort direction, and nula says the last row's sort value was NULL. depois
    // and ordem are the expected WHERE and ORDER BY.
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
    // With nulls first ascending, a non-null last value is followed by equal values with a greater
    // key or by greater values. A NULL last value is followed by NULLs with a greater key, then by
    // every non-null value. Descending, NULLs come last, so they join the rows after a non-null
    // value.
    for (const auto& caso : casos) {
        c.ordem = OrdemGrade{"n", "NR_NOTA", caso.decrescente};
        const std::string sql = c.sqlPagina(caso.tipo, true, caso.nula);
        EXPECT_NE(sql.find("\nWHERE " + caso.depois + "\n"), std::string::npos) << sql;
        EXPECT_NE(sql.find("\nORDER BY " + caso.ordem + "\n"), std::string::npos) << sql;
        // A first page, with no last row, carries no ch_ parameter in any case.
        EXPECT_EQ(c.sqlPagina(caso.tipo, false).find("ch_"), std::string::npos);
    }
    const Valor ultimo = std::int64_t{3};
    // c.ordem is still the last loop case's. With a last sort value, ch_ordem comes first (3),
    // ahead of ch_ultima and qt_pagina.
    const Parametros p = c.parametrosPagina({std::int64_t{41}}, 200, &ultimo);
    ASSERT_EQ(p.size(), 3U);
    EXPECT_EQ(p[0], (std::pair<std::string, Valor>{"ch_ordem", std::int64_t{3}}));
}

// Read the other way (the rows before a row, last first) every part of the
// order turns round; a page by its position leaves out :qt_salto rows, on
// Firebird too.
TEST(ConsultaGrade, APageReadBackwardsOrByItsPosition) {
    ConsultaGrade c;
    c.base = "SELECT * FROM snfetm";
    c.chave = "snfetm.dt_msg";
    // A second key column makes the key comparison pairwise: "dt < :ch_ultima" or "dt = :ch_ultima
    // AND sq < :ch_ultima_1". Each further key part gets a suffixed ch_ultima name.
    c.restoDaChave = {{"snfetm.sq_msg", "SQ_MSG"}};
    c.ordem = OrdemGrade{"n", "NR_NOTA", false};
    using S = ConsultaGrade::Sentido;
    // Inverso turns an ascending sort into "n DESC NULLS LAST" with every key part DESC, and every
    // comparison into "<". NULLs, first when reading forward, are then still ahead, hence "OR n IS
    // NULL".
    EXPECT_EQ(c.sqlPagina(TipoBanco::Oracle, true, false, S::Inverso),
              "SELECT * FROM snfetm\nWHERE ((n = :ch_ordem AND ((snfetm.dt_msg < :ch_ultima) OR "
              "(snfetm.dt_msg = :ch_ultima AND snfetm.sq_msg < :ch_ultima_1))) OR n < :ch_ordem "
              "OR n IS NULL)\nORDER BY n DESC NULLS LAST, snfetm.dt_msg DESC, snfetm.sq_msg DESC"
              "\nOFFSET 0 ROWS FETCH NEXT :qt_pagina ROWS ONLY");
    // The fifth argument asks for a page by position: no keyset WHERE, and OFFSET binds :qt_salto
    // where keyset pages write 0.
    EXPECT_EQ(c.sqlPagina(TipoBanco::SqlServer, false, false, S::Inverso, true),
              "SELECT * FROM snfetm\nORDER BY n DESC, snfetm.dt_msg DESC, snfetm.sq_msg DESC"
              "\nOFFSET :qt_salto ROWS FETCH NEXT :qt_pagina ROWS ONLY");
    c.ordem->decrescente = true;
    // A descending sort read backwards becomes ascending with NULLS FIRST. From a NULL last value,
    // the earlier rows are NULLs with a smaller key, then every non-null value.
    EXPECT_EQ(c.sqlPagina(TipoBanco::Firebird, true, true, S::Inverso),
              "SELECT * FROM snfetm\nWHERE ((n IS NULL AND ((snfetm.dt_msg < :ch_ultima) OR "
              "(snfetm.dt_msg = :ch_ultima AND snfetm.sq_msg < :ch_ultima_1))) OR n IS NOT NULL)"
              "\nORDER BY n NULLS FIRST, snfetm.dt_msg DESC, snfetm.sq_msg DESC\nROWS :qt_pagina");
    c.ordem.reset();
    // Skipping rows uses OFFSET … FETCH on Firebird as well, where keyset pages use ROWS
    // :qt_pagina.
    EXPECT_EQ(c.sqlPagina(TipoBanco::Firebird, false, false, S::Direto, true),
              "SELECT * FROM snfetm\nORDER BY snfetm.dt_msg, snfetm.sq_msg"
              "\nOFFSET :qt_salto ROWS FETCH NEXT :qt_pagina ROWS ONLY");
    // With no key, no sort value and a skip of 4000, only qt_salto (first) and qt_pagina remain.
    const Parametros p = c.parametrosPagina({}, 200, nullptr, 4000);
    ASSERT_EQ(p.size(), 2U);
    EXPECT_EQ(p[0], (std::pair<std::string, Valor>{"qt_salto", std::int64_t{4000}}));
}

}  // namespace
}  // namespace fiscora
