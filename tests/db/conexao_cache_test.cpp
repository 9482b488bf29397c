// The connection keeps statements prepared between runs. These tests run the
// same text again and again across the situations where a kept statement
// could go stale: transaction ends, failures, values of other kinds, schema
// changes, and more statements than are kept.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/conexao.h"
#include "support/banco_teste.h"

namespace fiscora {
namespace {

using teste::ComBancoTeste;

constexpr const char* kInsere = "INSERT INTO t (k, s, n, b) VALUES (:k, :s, :n, :b)";
constexpr const char* kLe = "SELECT s, n, b FROM t WHERE k = :k";

class ConexaoCacheTest : public ComBancoTeste {
protected:
    void SetUp() override {
        banco.executa(
            {"CREATE TABLE t (k INTEGER NOT NULL PRIMARY KEY, s VARCHAR(20), "
             "n NUMERIC(15,2), b BLOB SUB_TYPE 0)"});
    }

    void insere(std::int64_t k, Valor s, Valor n, Valor b) {
        conexao().executa(
            kInsere, {{"k", k}, {"s", std::move(s)}, {"n", std::move(n)}, {"b", std::move(b)}});
    }

    std::vector<Valor> le(std::int64_t k) {
        const auto r = conexao().consulta(kLe, {{"k", k}});
        EXPECT_EQ(r.linhas.size(), 1u) << "k = " << k;
        return r.linhas.empty() ? std::vector<Valor>{} : r.linhas.front();
    }

    std::int64_t quantas() { return conexao().inteiro("SELECT COUNT(*) FROM t"); }
};

TEST_F(ConexaoCacheTest, ComandoRepetidoDepoisDeConfirmarEDeDesfazerVinculaOsValoresNovos) {
    conexao().inicia();
    insere(1, std::string("um"), Decimal{"1.50"}, Binario{std::string("longo conteúdo", 15)});
    EXPECT_EQ(le(1), (std::vector<Valor>{std::string("um"), Decimal{"1.50"},
                                         Binario{std::string("longo conteúdo", 15)}}));
    conexao().confirma();

    conexao().inicia();
    insere(2, std::string("dois"), Decimal{"2"}, Binario{std::string("x")});
    EXPECT_EQ(quantas(), 2);
    conexao().desfaz();

    // Outside a transaction, after a commit and a rollback: the same texts.
    insere(3, std::string("três"), Decimal{"3.25"}, Binario{std::string("ab")});
    EXPECT_EQ(le(1), (std::vector<Valor>{std::string("um"), Decimal{"1.50"},
                                         Binario{std::string("longo conteúdo", 15)}}));
    // A shorter blob after a longer one keeps nothing of the first.
    EXPECT_EQ(le(3), (std::vector<Valor>{std::string("três"), Decimal{"3.25"},
                                         Binario{std::string("ab")}}));
    EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM t WHERE k = :k", {{"k", std::int64_t{2}}}),
              0);
    EXPECT_EQ(quantas(), 2);

    // Another connection sees what was committed, and nothing of the rollback.
    auto outra = banco.abre();
    EXPECT_EQ(outra->inteiro("SELECT COUNT(*) FROM t"), 2);
}

TEST_F(ConexaoCacheTest, ValoresDeOutroTipoNoMesmoComandoVoltamIguais) {
    insere(1, Nulo{}, Nulo{}, Nulo{});
    insere(2, std::string("b"), std::int64_t{7}, Binario{});
    insere(3, Nulo{}, Decimal{"-0.005"}, Nulo{});
    insere(4, std::int64_t{42}, Nulo{}, std::string("texto no blob"));
    insere(5, std::string("e"), std::int64_t{8}, Binario{std::string("\0\1", 2)});

    EXPECT_EQ(le(1), (std::vector<Valor>{Nulo{}, Nulo{}, Nulo{}}));
    EXPECT_EQ(le(2), (std::vector<Valor>{std::string("b"), Decimal{"7.00"}, Binario{}}));
    EXPECT_EQ(le(3), (std::vector<Valor>{Nulo{}, Decimal{"-0.01"}, Nulo{}}));
    EXPECT_EQ(le(4), (std::vector<Valor>{std::string("42"), Nulo{},
                                         Binario{std::string("texto no blob")}}));
    EXPECT_EQ(le(5), (std::vector<Valor>{std::string("e"), Decimal{"8.00"},
                                         Binario{std::string("\0\1", 2)}}));
}

TEST_F(ConexaoCacheTest, DoisComandosIntercaladosNaoSeMisturam) {
    const char* outroInsere = "INSERT INTO t (k, s) VALUES (:k, :s)";
    emTransacao(conexao(), [&] {
        for (std::int64_t k = 1; k <= 6; ++k) {
            if (k % 2 == 0) {
                conexao().executa(outroInsere, {{"s", std::string("par")}, {"k", k}});
            } else {
                insere(k, std::string("ímpar"), Decimal{std::to_string(k)}, Nulo{});
            }
            const auto r = conexao().consulta("SELECT k, s FROM t WHERE k = :k", {{"k", k}});
            ASSERT_EQ(r.linhas.size(), 1u);
            EXPECT_EQ(r.linhas[0][0], Valor(k));
        }
    });
    const auto r = conexao().consulta("SELECT k, s, n FROM t ORDER BY k");
    ASSERT_EQ(r.linhas.size(), 6u);
    for (std::size_t i = 0; i < r.linhas.size(); ++i) {
        const bool par = (i + 1) % 2 == 0;
        EXPECT_EQ(r.linhas[i][1], Valor(std::string(par ? "par" : "ímpar")));
        EXPECT_EQ(r.linhas[i][2],
                  par ? Valor(Nulo{}) : Valor(Decimal{std::to_string(i + 1) + ".00"}));
    }
}

TEST_F(ConexaoCacheTest, FalhaNaoEstragaOComandoGuardado) {
    insere(1, std::string("a"), Decimal{"1"}, Nulo{});

    // The engine refuses the row (duplicate key), in and out of a transaction.
    EXPECT_THROW(insere(1, std::string("b"), Decimal{"1"}, Nulo{}), ErroBanco);
    EXPECT_THROW(emTransacao(conexao(),
                             [&] {
                                 insere(2, std::string("c"), Decimal{"2"}, Nulo{});
                                 insere(1, std::string("d"), Decimal{"1"}, Nulo{});
                             }),
                 ErroBanco);
    // The value cannot be bound (too large for the column), or is missing.
    EXPECT_THROW(insere(3, std::string("e"), Decimal{"99999999999999999999"}, Nulo{}), ErroBanco);
    EXPECT_THROW(conexao().executa(kInsere, {{"k", std::int64_t{3}}}), ErroBanco);
    // A statement the engine cannot prepare keeps failing, with its own words.
    EXPECT_THROW(conexao().consulta("SELECT nada FROM t"), ErroBanco);
    EXPECT_THROW(conexao().consulta("SELECT nada FROM t"), ErroBanco);

    insere(2, std::string("f"), Decimal{"2.5"}, Binario{std::string("ok")});
    EXPECT_EQ(le(1), (std::vector<Valor>{std::string("a"), Decimal{"1.00"}, Nulo{}}));
    EXPECT_EQ(le(2),
              (std::vector<Valor>{std::string("f"), Decimal{"2.50"}, Binario{std::string("ok")}}));
    EXPECT_EQ(quantas(), 2);
}

TEST_F(ConexaoCacheTest, MudancaDeEstruturaDescartaOsComandosGuardados) {
    insere(1, std::string("a"), Decimal{"1"}, Nulo{});
    const auto antes = conexao().consulta("SELECT * FROM t");
    EXPECT_EQ(antes.colunas, (std::vector<std::string>{"K", "S", "N", "B"}));

    // Firebird will not drop a table that a prepared statement still holds.
    conexao().executa("DROP TABLE t");
    conexao().executa("CREATE TABLE t (k INTEGER NOT NULL PRIMARY KEY, s VARCHAR(20), z BIGINT)");
    conexao().executa("INSERT INTO t (k, s, z) VALUES (:k, :s, :z)",
                      {{"k", std::int64_t{7}}, {"s", std::string("novo")}, {"z", std::int64_t{9}}});

    // The same text, now against the new table.
    const auto depois = conexao().consulta("SELECT * FROM t");
    EXPECT_EQ(depois.colunas, (std::vector<std::string>{"K", "S", "Z"}));
    ASSERT_EQ(depois.linhas.size(), 1u);
    EXPECT_EQ(depois.linhas[0],
              (std::vector<Valor>{std::int64_t{7}, std::string("novo"), std::int64_t{9}}));

    conexao().executa("ALTER TABLE t ADD w VARCHAR(5)");
    EXPECT_EQ(conexao().consulta("SELECT * FROM t").colunas,
              (std::vector<std::string>{"K", "S", "Z", "W"}));
}

TEST_F(ConexaoCacheTest, MaisComandosDoQueOsGuardadosContinuamCertos) {
    for (std::int64_t k = 1; k <= 150; ++k) {
        // A different text each time, and the first ones again later.
        const std::string sql =
            "INSERT INTO t (k, s) VALUES (:k, '" + std::to_string(k % 100) + "')";
        conexao().executa(sql, {{"k", k}});
    }
    EXPECT_EQ(quantas(), 150);
    EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM t WHERE s = :s", {{"s", std::string("7")}}),
              2);
}

}  // namespace
}  // namespace fiscora
