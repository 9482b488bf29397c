// The rows of a search by their position, against an embedded database: in
// whatever order the pages come into view (the middle first, the end, then
// the pages around them), each row is the row a plain ordered read puts at
// that position, sorted by the key or by a column with NULLs and repeats.

#include "consulta/linhas_consulta.h"

#include <gtest/gtest.h>

#include "support/banco_teste.h"

namespace fiscora {
namespace {

constexpr int kLinhas = 1003;  // five pages and a short last one
constexpr int kPagina = LinhasConsulta::kTamanhoPagina;

class LinhasConsultaTest : public teste::ComBancoTeste {
protected:
    void SetUp() override {
        banco.executa({"CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, n INTEGER)"});
        emTransacao(conexao(), [&] {
            // Filed out of key order, so that no order comes for free.
            for (int i = 0; i < kLinhas; ++i) {
                const int id = (i * 389) % kLinhas + 1;
                const Valor n = id % 7 == 0 ? Valor{Nulo{}} : Valor{std::int64_t{(id * 37) % 50}};
                conexao().executa("INSERT INTO t (id, n) VALUES (:id, :n)",
                                  {{"id", std::int64_t{id}}, {"n", n}});
            }
        });
    }

    static ConsultaGrade consulta(std::optional<OrdemGrade> ordem) {
        ConsultaGrade c;
        c.base = "SELECT * FROM t";
        c.chave = "t.id";
        c.campoChave = "ID";
        c.ordem = std::move(ordem);
        c.condicoes = {{"t.id > :minimo", {{"minimo", std::int64_t{0}}}}};
        return c;
    }

    // The identifiers in the order one plain read gives them.
    std::vector<std::int64_t> esperados(const std::string& ordem) {
        std::vector<std::int64_t> ids;
        for (const auto& l : conexao().consulta("SELECT id FROM t ORDER BY " + ordem).linhas) {
            ids.push_back(std::get<std::int64_t>(l.at(0)));
        }
        return ids;
    }
};

TEST_F(LinhasConsultaTest, PagesReadInAnyOrderHoldTheRowsOfTheirPosition) {
    const struct {
        const char* caso;
        std::optional<OrdemGrade> ordem;
        std::string sql;
    } casos[] = {
        {"key", std::nullopt, "id"},
        {"column ascending", OrdemGrade{"t.n", "N", false}, "n NULLS FIRST, id"},
        {"column descending", OrdemGrade{"t.n", "N", true}, "n DESC NULLS LAST, id"},
    };
    // The middle alone, the last page, then around them both ways, then all.
    const std::pair<int, int> leituras[] = {
        {2 * kPagina + 5, 2 * kPagina + 30}, {kLinhas - 1, kLinhas - 1},     {kPagina, kPagina},
        {3 * kPagina, 3 * kPagina + 1},      {4 * kPagina - 1, 4 * kPagina}, {0, kLinhas - 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const auto ids = esperados(c.sql);
        ASSERT_EQ(ids.size(), static_cast<std::size_t>(kLinhas));
        LinhasConsulta linhas(consulta(c.ordem), kLinhas);
        EXPECT_EQ(linhas.total(), kLinhas);
        for (const auto& [de, ate] : leituras) {
            const auto lidas = linhas.le(conexao(), de, ate);
            for (const auto& [primeira, ultima] : lidas) {
                for (int i = primeira; i <= ultima; ++i) {
                    ASSERT_EQ(linhas.valor(i, "ID"), Valor{ids[static_cast<std::size_t>(i)]})
                        << "row " << i << " after reading " << de << ".." << ate;
                }
            }
            for (int i = de; i <= ate; ++i) ASSERT_TRUE(linhas.lida(i)) << i;
        }
        EXPECT_EQ(linhas.lidas(), kLinhas);
        // Nothing is read twice.
        EXPECT_TRUE(linhas.le(conexao(), 0, kLinhas - 1).empty());
    }
}

// A jump to the end reads the last pages only, from the end backwards; the
// rows before them stay unread.
TEST_F(LinhasConsultaTest, TheLastRowsAreReadWithoutTheRowsBeforeThem) {
    LinhasConsulta linhas(consulta(std::nullopt), kLinhas);
    const auto lidas = linhas.le(conexao(), kLinhas - 40, kLinhas - 1);
    ASSERT_EQ(lidas.size(), 1U);
    EXPECT_EQ(lidas.front(), std::make_pair(4 * kPagina, kLinhas - 1));
    EXPECT_EQ(linhas.lidas(), kLinhas - 4 * kPagina);
    EXPECT_FALSE(linhas.lida(4 * kPagina - 1));
    EXPECT_EQ(linhas.valor(kLinhas - 1, "ID"), Valor{std::int64_t{kLinhas}});
    EXPECT_EQ(linhas.valor(0, "ID"), Valor{Nulo{}}) << "not read";

    // A value changed in place stays; a row not read takes none.
    EXPECT_TRUE(linhas.defineValor(kLinhas - 1, "N", std::string("x")));
    EXPECT_EQ(linhas.valor(kLinhas - 1, "N"), Valor{std::string("x")});
    EXPECT_FALSE(linhas.defineValor(0, "N", std::string("x")));
    EXPECT_FALSE(linhas.defineValor(kLinhas - 1, "NADA", std::string("x")));
}

// Past the pages it may hold, the pages farthest from those read last are
// let go, and read again, the same rows, when they are wanted again.
TEST_F(LinhasConsultaTest, FarPagesAreLetGoAndReadAgain) {
    LinhasConsulta linhas(consulta(std::nullopt), kLinhas, 2);
    linhas.le(conexao(), 0, kPagina - 1);
    linhas.le(conexao(), kPagina, 2 * kPagina - 1);
    linhas.le(conexao(), 2 * kPagina, 3 * kPagina - 1);
    EXPECT_FALSE(linhas.lida(0));
    EXPECT_TRUE(linhas.lida(kPagina));
    EXPECT_EQ(linhas.lidas(), 2 * kPagina);
    EXPECT_EQ(linhas.valor(0, "ID"), Valor{Nulo{}});
    linhas.le(conexao(), 0, 0);
    EXPECT_EQ(linhas.valor(0, "ID"), Valor{std::int64_t{1}});
    EXPECT_FALSE(linhas.lida(2 * kPagina)) << "now the farthest";
    EXPECT_EQ(linhas.lidas(), 2 * kPagina);
}

// Rows that left the store after the count leave their places empty; the
// rows read are still the store's.
TEST_F(LinhasConsultaTest, RowsGoneSinceTheCountLeaveEmptyPlaces) {
    LinhasConsulta linhas(consulta(std::nullopt), kLinhas + 10);
    linhas.le(conexao(), 0, kLinhas + 9);
    EXPECT_EQ(linhas.lidas(), kLinhas);
    EXPECT_EQ(linhas.valor(kLinhas - 1, "ID"), Valor{std::int64_t{kLinhas}});
    EXPECT_EQ(linhas.valor(kLinhas + 9, "ID"), Valor{Nulo{}});
    EXPECT_TRUE(linhas.lida(kLinhas + 9));
}

}  // namespace
}  // namespace fiscora
