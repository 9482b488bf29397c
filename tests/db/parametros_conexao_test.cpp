#include "db/parametros_conexao.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace fiscora {
namespace {

struct Caso {
    std::int16_t dbType;
    const char* database;
    const char* host;
    std::optional<int> porta;
    const char* banco;
};

class ConfiguraConexaoTest : public ::testing::TestWithParam<Caso> {};

TEST_P(ConfiguraConexaoTest, SeparaHostPortaEBanco) {
    const Caso& c = GetParam();
    const auto p = configuraConexao(c.dbType, c.database, "u", "s");
    EXPECT_EQ(p.host, c.host);
    EXPECT_EQ(p.porta, c.porta);
    EXPECT_EQ(p.banco, c.banco);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ConfiguraConexaoTest,
    ::testing::Values(
        // Firebird: a path alone is a local (embedded) database.
        Caso{0, "/srv/fiscora/base.fdb", "", std::nullopt, "/srv/fiscora/base.fdb"},
        Caso{0, "srv:/dados/base.fdb", "srv", std::nullopt, "/dados/base.fdb"},
        Caso{0, "srv/3051:C:\\dados\\base.fdb", "srv", 3051, "C:\\dados\\base.fdb"},
        // A port that is not a number falls back to 3520, not to 3050.
        Caso{0, "srv/x:C:\\dados\\base.fdb", "srv", 3520, "C:\\dados\\base.fdb"},
        Caso{0, "srv/:base.fdb", "srv", 3520, "base.fdb"},
        Caso{0, "srv/30a1:base.fdb", "srv", 3520, "base.fdb"},
        // The first colon splits, so a drive letter becomes the host.
        Caso{0, "C:\\dados\\base.fdb", "C", std::nullopt, "\\dados\\base.fdb"},
        Caso{0, "srv:C:\\dados\\base.fdb", "srv", std::nullopt, "C:\\dados\\base.fdb"},
        // SQL Server: the same split, never a port.
        Caso{1, "sqlsrv:FISCORA", "sqlsrv", std::nullopt, "FISCORA"},
        Caso{1, "FISCORA", "", std::nullopt, "FISCORA"},
        Caso{1, "srv/3051:FISCORA", "srv/3051", std::nullopt, "FISCORA"},
        // Oracle: the whole text names the service.
        Caso{2, "orcl:alias", "", std::nullopt, "orcl:alias"}));

TEST(ConfiguraConexao, ProtocoloAutoCommitEUsuarioPorMotor) {
    const auto fb = configuraConexao(0, "a.fdb", "SYSDBA", "chave");
    EXPECT_EQ(fb.tipo, TipoBanco::Firebird);
    EXPECT_EQ(fb.protocolo, "firebird-2.1");
    EXPECT_FALSE(fb.autoCommit);
    EXPECT_EQ(fb.usuario, "SYSDBA");
    EXPECT_EQ(fb.senha, "chave");

    const auto ms = configuraConexao(1, "s:b", "sa", "x");
    EXPECT_EQ(ms.tipo, TipoBanco::SqlServer);
    EXPECT_EQ(ms.protocolo, "mssql");
    EXPECT_TRUE(ms.autoCommit);

    const auto ora = configuraConexao(2, "orcl", "scott", "tiger");
    EXPECT_EQ(ora.tipo, TipoBanco::Oracle);
    EXPECT_EQ(ora.protocolo, "oracle");
    EXPECT_FALSE(ora.autoCommit);
    EXPECT_EQ(ora.usuario, "scott");
}

TEST(ConfiguraConexao, RecusaMotorDesconhecido) {
    EXPECT_THROW(configuraConexao(3, "x", "", ""), std::invalid_argument);
    EXPECT_THROW(configuraConexao(-1, "x", "", ""), std::invalid_argument);
}

}  // namespace
}  // namespace fiscora
