// What the connection does alike on every engine: units of work (commit,
// rollback, nesting, auto-commit between them, what another connection
// sees) and values that go in and come back the same, binary ones of
// hundreds of KB included. Run against embedded Firebird and against SQLite
// through ODBC in the SQL Server and the Oracle dialect.
// SQL Server's savepoint words (SAVE TRANSACTION) are its own and SQLite does
// not speak them; nested units run on Firebird and in the Oracle dialect,
// whose words are the standard ones.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db/conexao.h"
#include "db/ddl.h"
#include "db/esquema.h"
#include "support/banco_do_motor_teste.h"

namespace fiscora {
namespace {

using teste::ComBancoDoMotor;
using teste::Motor;
using teste::nomeMotor;

const auto kTodosOsMotores =
    ::testing::Values(Motor::Firebird, Motor::OdbcSqlServer, Motor::OdbcOracle);

// Bytes of every value, zeros and runs included, in an order no
// compression or text conversion would leave alone.
std::string bytesDeTeste(std::size_t tamanho, std::uint32_t semente) {
    std::string bytes(tamanho, '\0');
    std::uint32_t x = semente;
    for (std::size_t i = 0; i < tamanho; ++i) {
        x = x * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(i % 1024 < 256 ? i % 256 : x >> 24);
    }
    return bytes;
}

// Rows counted on this side: SQLite's driver types an expression such as
// COUNT(*) as text.
std::size_t contagem(Conexao& conexao, const std::string& tabela) {
    return conexao.consulta("SELECT * FROM " + tabela).linhas.size();
}

// ---- units of work ----

// A note's header, its file and its items: what the importer writes as one.
class TransacoesTest : public ComBancoDoMotor {
protected:
    void SetUp() override {
        ComBancoDoMotor::SetUp();
        if (IsSkipped()) return;
        executa({"CREATE TABLE nota (id INTEGER NOT NULL PRIMARY KEY, nr VARCHAR(20))",
                 "CREATE TABLE arquivo (id INTEGER NOT NULL PRIMARY KEY, df BLOB)",
                 "CREATE TABLE item (id INTEGER NOT NULL, nr_item INTEGER NOT NULL, "
                 "vr NUMERIC(15,2), PRIMARY KEY (id, nr_item))"});
    }

    void gravaNota(std::int64_t id, const std::vector<std::int64_t>& itens) {
        conexao().executa("INSERT INTO nota (id, nr) VALUES (:id, :nr)",
                          {{"id", id}, {"nr", std::string("123")}});
        conexao().executa("INSERT INTO arquivo (id, df) VALUES (:id, :df)",
                          {{"id", id}, {"df", Binario{bytesDeTeste(5000, 1)}}});
        for (const auto item : itens) {
            conexao().executa("INSERT INTO item (id, nr_item, vr) VALUES (:id, :item, :vr)",
                              {{"id", id}, {"item", item}, {"vr", Decimal{"10.50"}}});
        }
    }

    void esperaGravadas(Conexao& leitora, std::size_t notas, std::size_t itens) {
        EXPECT_EQ(contagem(leitora, "nota"), notas);
        EXPECT_EQ(contagem(leitora, "arquivo"), notas);
        EXPECT_EQ(contagem(leitora, "item"), itens);
    }

    std::vector<std::vector<Valor>> notasVistasPorOutra() {
        return abreOutra()->consulta("SELECT id FROM nota ORDER BY id").linhas;
    }
};

TEST_P(TransacoesTest, UnidadeQueFalhaNoMeioNaoDeixaNadaDelaGravado) {
    EXPECT_THROW(emTransacao(conexao(), [&] { gravaNota(1, {1, 2, 2}); }), ErroBanco);
    EXPECT_FALSE(conexao().emTransacao());
    esperaGravadas(*abreOutra(), 0, 0);

    emTransacao(conexao(), [&] { gravaNota(1, {1, 2}); });
    esperaGravadas(*abreOutra(), 1, 2);
}

TEST_P(TransacoesTest, EmTransacaoConfirmaOuDesfazTudo) {
    emTransacao(conexao(), [&] {
        conexao().executa("INSERT INTO nota (id) VALUES (1)");
        conexao().executa("INSERT INTO nota (id) VALUES (2)");
    });
    EXPECT_THROW(emTransacao(conexao(),
                             [&] {
                                 conexao().executa("INSERT INTO nota (id) VALUES (3)");
                                 conexao().executa("INSERT INTO nota (id) VALUES (1)");  // twice
                             }),
                 ErroBanco);
    EXPECT_FALSE(conexao().emTransacao());
    EXPECT_EQ(notasVistasPorOutra(),
              (std::vector<std::vector<Valor>>{{std::int64_t{1}}, {std::int64_t{2}}}));
}

TEST_P(TransacoesTest, OQueAUnidadeGravaSoApareceParaOutraConexaoQuandoConfirmada) {
    auto outra = abreOutra();
    UnidadeTrabalho unidade(conexao());
    gravaNota(1, {1});
    EXPECT_EQ(contagem(conexao(), "item"), 1u);  // its own work it sees
    esperaGravadas(*outra, 0, 0);
    unidade.confirma();
    esperaGravadas(*outra, 1, 1);
}

TEST_P(TransacoesTest, DesfazerApagaOQueATransacaoFez) {
    conexao().inicia();
    EXPECT_TRUE(conexao().emTransacao());
    gravaNota(1, {1});
    EXPECT_EQ(contagem(conexao(), "nota"), 1u);
    conexao().desfaz();
    EXPECT_FALSE(conexao().emTransacao());
    esperaGravadas(conexao(), 0, 0);
}

TEST_P(TransacoesTest, ForaDeUmaUnidadeCadaComandoFicaGravadoNaHora) {
    // Before any unit, and after units that were confirmed or undone: the
    // connection must be back in auto-commit each time.
    auto outra = abreOutra();
    conexao().executa("INSERT INTO nota (id) VALUES (1)");
    EXPECT_EQ(contagem(*outra, "nota"), 1u);
    emTransacao(conexao(), [&] { conexao().executa("INSERT INTO nota (id) VALUES (2)"); });
    conexao().executa("INSERT INTO nota (id) VALUES (3)");
    EXPECT_EQ(contagem(*outra, "nota"), 3u);
    {
        UnidadeTrabalho desfeita(conexao());
        conexao().executa("INSERT INTO nota (id) VALUES (4)");
    }
    conexao().executa("INSERT INTO nota (id) VALUES (5)");
    EXPECT_EQ(outra->consulta("SELECT id FROM nota ORDER BY id").linhas,
              (std::vector<std::vector<Valor>>{
                  {std::int64_t{1}}, {std::int64_t{2}}, {std::int64_t{3}}, {std::int64_t{5}}}));
}

TEST_P(TransacoesTest, FecharComTransacaoAbertaNaoGravaNada) {
    {
        auto propria = abreOutra();
        propria->inicia();
        propria->executa("INSERT INTO nota (id) VALUES (1)");
    }
    EXPECT_EQ(contagem(conexao(), "nota"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Motores, TransacoesTest, kTodosOsMotores, nomeMotor);

class UnidadesAninhadasTest : public TransacoesTest {};

TEST_P(UnidadesAninhadasTest, UnidadeDentroDeOutraDesfazSoOQueElaFez) {
    conexao().inicia();
    conexao().executa("INSERT INTO nota (id) VALUES (1)");
    EXPECT_THROW(emTransacao(conexao(),
                             [&] {
                                 conexao().executa("INSERT INTO nota (id) VALUES (2)");
                                 conexao().executa("INSERT INTO nota (id) VALUES (1)");  // twice
                             }),
                 ErroBanco);
    // The outer transaction lives on, with its own row and without the inner one's.
    ASSERT_TRUE(conexao().emTransacao());
    for (int rodada = 0; rodada < 3; ++rodada) {  // the same savepoint names, used again
        emTransacao(conexao(), [&] {
            conexao().executa("INSERT INTO nota (id) VALUES (:id)",
                              {{"id", std::int64_t{10 + rodada}}});
            emTransacao(conexao(), [&] {
                conexao().executa("INSERT INTO nota (id) VALUES (:id)",
                                  {{"id", std::int64_t{20 + rodada}}});
            });
        });
    }
    {
        UnidadeTrabalho abandonada(conexao());
        conexao().executa("INSERT INTO nota (id) VALUES (99)");
    }
    conexao().confirma();
    EXPECT_EQ(notasVistasPorOutra(), (std::vector<std::vector<Valor>>{{std::int64_t{1}},
                                                                      {std::int64_t{10}},
                                                                      {std::int64_t{11}},
                                                                      {std::int64_t{12}},
                                                                      {std::int64_t{20}},
                                                                      {std::int64_t{21}},
                                                                      {std::int64_t{22}}}));
}

TEST_P(UnidadesAninhadasTest, UnidadeCujaTransacaoOutroConfirmouNaoDesfazNadaDepois) {
    // The event log commits whatever is open; the unit's savepoint is gone
    // with it and undoing the unit afterwards must neither fail nor reach
    // into a transaction that began later.
    conexao().inicia();
    {
        UnidadeTrabalho unidade(conexao());
        conexao().executa("INSERT INTO nota (id) VALUES (1)");
        conexao().confirma();
        conexao().inicia();
        conexao().executa("INSERT INTO nota (id) VALUES (2)");
        unidade.desfaz();
    }
    EXPECT_TRUE(conexao().emTransacao());
    conexao().confirma();
    EXPECT_EQ(contagem(conexao(), "nota"), 2u);
}

INSTANTIATE_TEST_SUITE_P(Motores, UnidadesAninhadasTest,
                         ::testing::Values(Motor::Firebird, Motor::OdbcOracle), nomeMotor);

// ---- values ----

class ValoresTest : public ComBancoDoMotor {
protected:
    void SetUp() override {
        ComBancoDoMotor::SetUp();
        if (IsSkipped()) return;
        executa(
            {"CREATE TABLE t (k INTEGER NOT NULL PRIMARY KEY, i BIGINT, s VARCHAR(100), "
             "n NUMERIC(18,4), m NUMERIC(15,2), d TIMESTAMP, b BLOB, f CHAR(1))"});
    }

    std::vector<Valor> linha(std::int64_t k) {
        const auto r =
            conexao().consulta("SELECT i, s, n, m, d, b, f FROM t WHERE k = :k", {{"k", k}});
        EXPECT_EQ(r.linhas.size(), 1u);
        return r.linhas.empty() ? std::vector<Valor>{} : r.linhas.front();
    }

    Valor binario(std::int64_t k) {
        const auto r = conexao().consulta("SELECT b FROM t WHERE k = :k", {{"k", k}});
        return r.linhas.empty() ? Valor{} : r.linhas.front().front();
    }
};

TEST_P(ValoresTest, CadaTipoDeValorVaiEVoltaIgual) {
    const std::string bytes("\0\x01\xFF<xml/>\0", 10);
    const DataHora quando{2024, 2, 29, 23, 59, 58};
    const std::string insere =
        "INSERT INTO t (k, i, s, n, m, d, b, f) VALUES (:k, :i, :s, :n, :m, :d, :b, :f)";
    conexao().executa(insere, {{"k", std::int64_t{1}},
                               {"i", std::int64_t{9007199254740993}},
                               {"s", std::string("Ação São João – ü")},
                               // SQLite keeps decimals as binary floating point: these
                               // survive it; exact scale is the engine's business.
                               {"n", Decimal{"12345678.9012"}},
                               {"m", Decimal{"-0.05"}},
                               {"d", quando},
                               {"b", Binario{bytes}},
                               {"f", std::string("S")}});
    conexao().executa(insere, {{"k", std::int64_t{2}},
                               {"i", Nulo{}},
                               {"s", Nulo{}},
                               {"n", Nulo{}},
                               {"m", Nulo{}},
                               {"d", Nulo{}},
                               {"b", Nulo{}},
                               {"f", Nulo{}}});

    const std::vector<Valor> esperado = {
        std::int64_t{9007199254740993},
        std::string("Ação São João – ü"),
        Decimal{"12345678.9012"},
        Decimal{"-0.05"},
        quando,
        Binario{bytes},
        std::string("S"),  // CHAR padding is not part of the value
    };
    EXPECT_EQ(linha(1), esperado);
    EXPECT_EQ(linha(2), std::vector<Valor>(7, Nulo{}));
}

TEST_P(ValoresTest, BinarioVazioNaoENulo) {
    conexao().executa("INSERT INTO t (k, b) VALUES (1, :b)", {{"b", Binario{}}});
    EXPECT_EQ(binario(1), Valor(Binario{}));
}

TEST_P(ValoresTest, BinarioDeCentenasDeKbVaiEVoltaByteAByte) {
    // An XML file with its signature runs to tens of KB; a DANFE beside it
    // to hundreds. One statement text carries them all, whatever their size
    // and whether NULL comes between them.
    const std::string insere = "INSERT INTO t (k, b) VALUES (:k, :b)";
    const std::vector<std::pair<std::int64_t, Valor>> casos = {
        {1, Binario{bytesDeTeste(700 * 1024, 7)}},
        {2, Binario{bytesDeTeste(3000, 8)}},
        {3, Nulo{}},
        {4, Binario{bytesDeTeste(300 * 1024 + 1, 9)}},
    };
    emTransacao(conexao(), [&] {
        for (const auto& [k, valor] : casos) conexao().executa(insere, {{"k", k}, {"b", valor}});
    });
    for (const auto& [k, valor] : casos) {
        const Valor lido = binario(k);
        EXPECT_EQ(bytesDe(lido).size(), bytesDe(valor).size()) << "k = " << k;
        EXPECT_TRUE(lido == valor) << "k = " << k;
    }

    const Binario outro{bytesDeTeste(500 * 1024, 10)};
    EXPECT_EQ(conexao().executa("UPDATE t SET b = :b WHERE k = :k",
                                {{"b", outro}, {"k", std::int64_t{2}}}),
              1);
    EXPECT_TRUE(binario(2) == Valor(outro));
}

TEST_P(ValoresTest, InteiroLeAPrimeiraLinhaEZeroSemLinha) {
    for (std::int64_t k = 1; k <= 3; ++k) {
        conexao().executa("INSERT INTO t (k, i) VALUES (:k, :i)", {{"k", k}, {"i", k * 10}});
    }
    EXPECT_EQ(conexao().inteiro("SELECT i FROM t ORDER BY k DESC"), 30);
    EXPECT_EQ(conexao().inteiro("SELECT i FROM t WHERE k > 5"), 0);
    EXPECT_EQ(conexao().inteiro("SELECT i FROM t ORDER BY k"), 10);
}

INSTANTIATE_TEST_SUITE_P(Motores, ValoresTest, kTodosOsMotores, nomeMotor);

// ---- the manifest table as each dialect creates it ----

class TabelaManifestoTest : public ComBancoDoMotor {};

// NSUs have 15 digits, past a 32-bit integer: bound and read back whole.
// SQLite's driver describes a NUMERIC(15) column as a decimal (SQL Server's
// and Oracle's as an integer of scale 0), so the digits are compared.
TEST_P(TabelaManifestoTest, NsuDeQuinzeDigitosVaiEVoltaIgual) {
    const Tabela* manifesto = procuraTabela("SNFeTNM");
    ASSERT_NE(manifesto, nullptr);
    conexao().executa(comandoCriaTabela(tipo(), *manifesto));
    const std::int64_t nsus[] = {17, 2147483648, 3000000000, 999999999999999};
    std::int64_t id = 0;
    for (const std::int64_t nsu : nsus) {
        conexao().executa("INSERT INTO snfetnm (id_nota, nr_chave, nr_nsu) VALUES (:id, 'k', :nsu)",
                          {{"id", ++id}, {"nsu", nsu}});
    }
    const auto r = conexao().consulta("SELECT nr_nsu FROM snfetnm ORDER BY nr_nsu");
    std::vector<std::string> lidos;
    for (const auto& l : r.linhas) {
        if (const auto* n = std::get_if<std::int64_t>(&l.at(0))) {
            lidos.push_back(std::to_string(*n));
        } else if (const auto* d = std::get_if<Decimal>(&l.at(0))) {
            lidos.push_back(d->texto);
        } else {
            lidos.emplace_back("?");
        }
    }
    EXPECT_EQ(lidos,
              (std::vector<std::string>{"17", "2147483648", "3000000000", "999999999999999"}));
}

INSTANTIATE_TEST_SUITE_P(Motores, TabelaManifestoTest, kTodosOsMotores, nomeMotor);

}  // namespace
}  // namespace fiscora
