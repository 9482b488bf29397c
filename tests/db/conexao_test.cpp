/*
 * Covers the Firebird side of the connection layer. It checks how connection parameters become
 * each driver's connection string, and how embedded database files are created and opened. It also
 * checks how values in Firebird-only column types come back, how named parameters bind, what error
 * text reaches the caller, and what a transaction sees of another connection's work. The fixtures
 * supply a database (banco) with its connection (conexao()) or a temporary folder. The server test
 * runs only when teste::servidorFirebird finds one configured. Failures are expected as ErroBanco,
 * and several tests read its message through mensagemDe.
 */
#include "db/conexao.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "support/banco_teste.h"
#include "support/servidor_firebird_teste.h"

namespace fiscora {
namespace {

using teste::BancoTeste;
using teste::ComBancoTeste;
using teste::PastaTemporaria;

// Runs f and returns the what() text of the ErroBanco it throws. If f returns normally, the test
// is marked failed and an empty string comes back, so the caller's find() checks fail as well. Any
// other exception type passes through.
std::string mensagemDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErroBanco& e) {
        return e.what();
    }
    ADD_FAILURE() << "ErroBanco esperado";
    return {};
}

// ---- connection strings ----

struct CasoTexto {
    ParametrosConexao parametros;
    const char* esperado;
};

// Builds the parameters field by field so that each case in the table reads as one call. An empty
// host and std::nullopt stand for "not given".
ParametrosConexao parametros(TipoBanco tipo, std::string host, std::optional<int> porta,
                             std::string banco, std::string usuario, std::string senha) {
    ParametrosConexao p;
    p.tipo = tipo;
    p.host = std::move(host);
    p.porta = porta;
    p.banco = std::move(banco);
    p.usuario = std::move(usuario);
    p.senha = std::move(senha);
    return p;
}

class TextoConexaoTest : public ::testing::TestWithParam<CasoTexto> {};

// Traced from the cases: Firebird wraps service, user and password in double quotes so spaces
// survive, and drops user and password when they are empty. SQL Server falls back to localhost,
// adds PORT only when given, and braces a password holding ; or }, doubling the } (a;b}c becomes
// {a;b}}c}). Oracle reduces to a DSN.
TEST_P(TextoConexaoTest, MontaOTextoDoDriver) {
    EXPECT_EQ(textoConexao(GetParam().parametros), GetParam().esperado);
}

// Host "srv" with port 3051 gives service "srv/3051:path"; without a port it gives "srv:path".
INSTANTIATE_TEST_SUITE_P(
    Casos, TextoConexaoTest,
    ::testing::Values(
        CasoTexto{parametros(TipoBanco::Firebird, "", std::nullopt, "/dados/minha base.fdb",
                             "SYSDBA", "k ey"),
                  "service=\"/dados/minha base.fdb\" user=\"SYSDBA\" password=\"k ey\" "
                  "charset=UTF8"},
        CasoTexto{
            parametros(TipoBanco::Firebird, "srv", 3051, "C:\\dados\\base.fdb", "SYSDBA", "x"),
            "service=\"srv/3051:C:\\dados\\base.fdb\" user=\"SYSDBA\" password=\"x\" "
            "charset=UTF8"},
        CasoTexto{parametros(TipoBanco::Firebird, "srv", std::nullopt, "/d/b.fdb", "", ""),
                  "service=\"srv:/d/b.fdb\" charset=UTF8"},
        CasoTexto{
            parametros(TipoBanco::SqlServer, "sqlsrv", std::nullopt, "FISCORA", "sa", "segredo"),
            "DRIVER={FreeTDS};SERVER=sqlsrv;DATABASE=FISCORA;UID=sa;PWD=segredo;"
            "ClientCharset=UTF-8;"},
        CasoTexto{parametros(TipoBanco::SqlServer, "", 1433, "FISCORA", "sa", "a;b}c"),
                  "DRIVER={FreeTDS};SERVER=localhost;PORT=1433;DATABASE=FISCORA;UID=sa;"
                  "PWD={a;b}}c};ClientCharset=UTF-8;"},
        CasoTexto{parametros(TipoBanco::Oracle, "", std::nullopt, "orcl", "scott", "tiger"),
                  "DSN=orcl;UID=scott;PWD=tiger;"}));

// Refused values never yield a string: a double quote in a Firebird password, or a line break in
// an SQL Server one.
TEST(TextoConexao, RecusaOQueODriverNaoSabeLer) {
    // SOCI's Firebird syntax has no escape for a double quote.
    EXPECT_THROW(
        textoConexao(parametros(TipoBanco::Firebird, "", std::nullopt, "/a.fdb", "u", "a\"b")),
        ErroBanco);
    EXPECT_THROW(
        textoConexao(parametros(TipoBanco::SqlServer, "h", std::nullopt, "b", "u", "a\nb")),
        ErroBanco);
}

// ---- creating and opening ----

TEST(CriaBancoFirebird, CriaUmArquivoQueAbreComAspasEEspacosNoCaminho) {
    PastaTemporaria pasta;
    // A single quote and spaces in the path: the characters that need quoting wherever the file is
    // named.
    const auto caminho = pasta / "pasta d'agua" / "base fiscal.fdb";
    std::filesystem::create_directories(caminho.parent_path());
    Conexao::criaBancoFirebird(caminho.string(), "SYSDBA", "x");
    ASSERT_TRUE(std::filesystem::exists(caminho));
    auto conexao = Conexao::abre(configuraConexao(0, caminho.string(), "SYSDBA", "x"));
    // rdb$database is Firebird's one-row system table, so a working connection reads exactly 7.
    EXPECT_EQ(conexao->inteiro("SELECT 7 FROM rdb$database"), 7);
}

TEST(CriaBancoFirebird, CaminhoAcentuadoForaDeLocalidadeUtf8TemErroClaro) {
    // The client converts file names from the locale's character set, chosen
    // once per process; the test program runs in the "C" locale.
    PastaTemporaria pasta;
    const auto caminho = (pasta / "água.fdb").string();
    // Both creating and opening must name UTF-8 in their message, since the same file-name
    // conversion applies to either.
    const auto mensagem = mensagemDe([&] { Conexao::criaBancoFirebird(caminho, "SYSDBA", "x"); });
    EXPECT_NE(mensagem.find("UTF-8"), std::string::npos) << mensagem;
    EXPECT_NE(mensagemDe([&] {
                  Conexao::abre(configuraConexao(0, caminho, "SYSDBA", "x"));
              }).find("UTF-8"),
              std::string::npos);
}

TEST(CriaBancoFirebird, RecusaArquivoExistenteECaminhoComQuebraDeLinha) {
    BancoTeste banco;
    // An existing file is never overwritten: the fixture's own database file is refused.
    EXPECT_THROW(Conexao::criaBancoFirebird(banco.caminho().string(), "SYSDBA", "x"), ErroBanco);

    PastaTemporaria pasta;
    const auto comQuebra = (pasta / "a").string() + "\n.fdb";
    EXPECT_THROW(Conexao::criaBancoFirebird(comQuebra, "SYSDBA", "x"), ErroBanco);
    // The refusal comes before anything is written, so no file by that name exists.
    EXPECT_FALSE(std::filesystem::exists(comQuebra));
}

TEST(AbreConexao, BancoEmbutidoInexistenteEErroENaoECriado) {
    PastaTemporaria pasta;
    const auto caminho = (pasta / "nao existe.fdb").string();
    const auto mensagem =
        mensagemDe([&] { Conexao::abre(configuraConexao(0, caminho, "SYSDBA", "x")); });
    // Opening a missing embedded file must fail with exactly this message rather than create an
    // empty database.
    EXPECT_EQ(mensagem, "O banco de dados " + caminho + " não existe.");
    EXPECT_FALSE(std::filesystem::exists(caminho));
}

// ---- values ----

class ValoresFirebirdTest : public ComBancoTeste {
protected:
    void SetUp() override {
        banco.executa(
            {"CREATE TABLE t (k INTEGER NOT NULL, i BIGINT, s VARCHAR(100), "
             "n NUMERIC(18,4), m NUMERIC(15,2), d TIMESTAMP, h TIME, b BLOB SUB_TYPE 0, "
             "f CHAR(1), tx BLOB SUB_TYPE 1)"});
    }

    // Columns come back in the order i, s, n, m, d, b, f, tx, so index 2 is n, 3 is m and 7 is tx.
    // On no rows, a failure is recorded and an empty vector is returned.
    std::vector<Valor> linha(std::int64_t k) {
        const auto r =
            conexao().consulta("SELECT i, s, n, m, d, b, f, tx FROM t WHERE k = :k", {{"k", k}});
        EXPECT_EQ(r.linhas.size(), 1u);
        return r.linhas.empty() ? std::vector<Valor>{} : r.linhas.front();
    }
};

// The values every engine keeps alike are in conexao_motores_test.cpp.
TEST_F(ValoresFirebirdTest, TextoLongoVaiEVoltaIgualENuloFicaNulo) {
    conexao().executa("INSERT INTO t (k, tx) VALUES (1, :tx)",
                      {{"tx", std::string("texto longo")}});
    conexao().executa("INSERT INTO t (k, tx) VALUES (2, :tx)", {{"tx", Nulo{}}});
    EXPECT_EQ(linha(1)[7], Valor(std::string("texto longo")));
    EXPECT_EQ(linha(2)[7], Valor(Nulo{}));
}

TEST_F(ValoresFirebirdTest, DecimaisSaoArredondadosAEscalaDaColunaENuncaTransbordam) {
    conexao().executa("INSERT INTO t (k, n, m) VALUES (1, :n, :m)",
                      {{"n", Decimal{"1.23455"}}, {"m", Decimal{"-2.005"}}});
    conexao().executa("INSERT INTO t (k, n, m) VALUES (2, :n, :m)",
                      {{"n", Decimal{"9.99995"}}, {"m", Decimal{"-0.004"}}});
    // 1.23455 at scale 4 rounds up to 1.2346; -2.005 at scale 2 gives -2.01, so the half rounds
    // away from zero.
    EXPECT_EQ(linha(1)[2], Valor(Decimal{"1.2346"}));
    EXPECT_EQ(linha(1)[3], Valor(Decimal{"-2.01"}));
    // 9.99995 carries into the integer part as 10.0000; -0.004 rounds to zero and reads back as
    // 0.00, without a sign.
    EXPECT_EQ(linha(2)[2], Valor(Decimal{"10.0000"}));
    EXPECT_EQ(linha(2)[3], Valor(Decimal{"0.00"}));

    // The driver alone would wrap this value around into a negative number.
    EXPECT_THROW(conexao().executa("INSERT INTO t (k, n) VALUES (5, :n)",
                                   {{"n", Decimal{"999999999999999.9999"}}}),
                 ErroBanco);
    EXPECT_THROW(conexao().executa("INSERT INTO t (k, n) VALUES (3, :n)", {{"n", Decimal{"1e3"}}}),
                 ErroBanco);
    // Only the two good rows exist: each refused insert left nothing.
    EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM t"), 2);
}

// A TIME column keeps only the clock, and reading fills in 1900-01-01, so 2020-05-06 07:08:09
// returns as 1900-01-01 07:08:09.
TEST_F(ValoresFirebirdTest, HoraSemDataLeNaDataPadrao) {
    conexao().executa("INSERT INTO t (k, h) VALUES (1, :h)",
                      {{"h", DataHora{2020, 5, 6, 7, 8, 9}}});
    const auto r = conexao().consulta("SELECT h FROM t");
    EXPECT_EQ(r.linhas.at(0).at(0), Valor((DataHora{1900, 1, 1, 7, 8, 9})));
}

// ---- statements ----

class ComandosTest : public ComBancoTeste {
protected:
    void SetUp() override {
        banco.executa({"CREATE TABLE t (k INTEGER NOT NULL PRIMARY KEY, s VARCHAR(20))"});
    }
};

TEST_F(ComandosTest, ParametrosPorNomeRepetidosSemCaixaENaoDentroDeLiterais) {
    // :K binds k, because names ignore case; ':k' inside quotes stays literal text, as row 1 reads
    // back.
    conexao().executa("INSERT INTO t (k, s) VALUES (:K, ':k')", {{"k", std::int64_t{1}}});
    // :k is used again in :k + 1. The :nada after -- lies in a comment and is not bound, and the
    // unused 'sobra' entry raises no error.
    conexao().executa("INSERT INTO t (k, s) VALUES (:k + 1, :s) -- :nada",
                      {{"k", std::int64_t{1}}, {"s", std::string("b")}, {"sobra", Nulo{}}});
    const auto r = conexao().consulta("SELECT k, s FROM t WHERE k = :k OR k = :k + 1 ORDER BY k",
                                      {{"k", std::int64_t{1}}});
    ASSERT_EQ(r.linhas.size(), 2u);
    EXPECT_EQ(r.linhas[0][1], Valor(std::string(":k")));
    EXPECT_EQ(r.linhas[1][1], Valor(std::string("b")));
    // Column names come back as Firebird reports unquoted identifiers, in upper case. coluna()
    // finds them whatever the case and throws for an unknown name.
    EXPECT_EQ(r.colunas, (std::vector<std::string>{"K", "S"}));
    EXPECT_EQ(r.coluna("s"), 1u);
    EXPECT_THROW(r.coluna("x"), ErroBanco);

    // A parameter given no value throws, and the message names it with its colon.
    EXPECT_NE(
        mensagemDe([&] { conexao().consulta("SELECT * FROM t WHERE k = :falta"); }).find(":falta"),
        std::string::npos);
}

TEST_F(ComandosTest, ExecutaDevolveLinhasAlteradasEInteiroZeroSemLinha) {
    conexao().executa("INSERT INTO t (k) VALUES (1)");
    conexao().executa("INSERT INTO t (k) VALUES (2)");
    // executa returns the rows changed, 2 here. inteiro gives 0 both for no row and for a single
    // NULL (MAX over nothing); otherwise it reads only the first row, which is 2 in DESC order.
    EXPECT_EQ(conexao().executa("UPDATE t SET s = 'x'"), 2);
    EXPECT_EQ(conexao().inteiro("SELECT k FROM t WHERE k > 5"), 0);
    EXPECT_EQ(conexao().inteiro("SELECT MAX(k) FROM t WHERE k > 5"), 0);
    EXPECT_EQ(conexao().inteiro("SELECT k FROM t ORDER BY k DESC"), 2);
}

TEST_F(ComandosTest, ErroDoMotorViraErroBancoComOTextoDoMotor) {
    const auto mensagem = mensagemDe([&] { conexao().consulta("SELECT * FROM nao_existe"); });
    EXPECT_NE(mensagem.find("Table unknown"), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find("NAO_EXISTE"), std::string::npos) << mensagem;

    conexao().executa("INSERT INTO t (k) VALUES (1)");
    const auto duplicada = mensagemDe([&] { conexao().executa("INSERT INTO t (k) VALUES (1)"); });
    EXPECT_NE(duplicada.find("PRIMARY or UNIQUE KEY"), std::string::npos) << duplicada;
    // The failed statement left nothing open: the connection goes on working.
    EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM t"), 1);
}

// ---- transactions: what Firebird alone is asked (the rest in conexao_motores_test.cpp) ----

TEST_F(ComandosTest, TransacaoLeOQueOutraConexaoConfirmou) {
    // Read committed: a snapshot transaction would not see the other row.
    conexao().inicia();
    EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM t"), 0);
    auto outra = banco.abre();
    outra->executa("INSERT INTO t (k) VALUES (1)");
    // Counted again inside the same open transaction: the row the other connection just inserted
    // is visible.
    EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM t"), 1);
    conexao().confirma();
}

// ---- a Firebird server (host:path) ----

TEST(ConexaoServidorFirebird, AbreBancoPeloServidor) {
    const auto servidor = teste::servidorFirebird();
    if (!servidor) GTEST_SKIP() << "FISCORA_FB_SERVER não definida";
    const std::string& senha = servidor->senha;

    PastaTemporaria pasta;
    const std::string banco = servidor->banco(pasta, "servidor.fdb");

    const auto faltando = configuraConexao(0, banco, "SYSDBA", senha);
    // Opening through the server before the file exists fails too; the same parameters then open
    // it once created.
    EXPECT_THROW(Conexao::abre(faltando), ErroBanco);

    Conexao::criaBancoFirebird(banco, "SYSDBA", senha);
    auto conexao = Conexao::abre(faltando);
    conexao->executa("CREATE TABLE t (k INTEGER, s VARCHAR(10), n NUMERIC(18,4))");
    // Accented text and a fourth-decimal value check that charset and scale survive the server
    // path.
    conexao->executa("INSERT INTO t VALUES (1, :s, :n)",
                     {{"s", std::string("ção")}, {"n", Decimal{"0.0001"}}});
    const auto r = conexao->consulta("SELECT s, n FROM t");
    ASSERT_EQ(r.linhas.size(), 1u);
    EXPECT_EQ(r.linhas[0][0], Valor(std::string("ção")));
    EXPECT_EQ(r.linhas[0][1], Valor(Decimal{"0.0001"}));
}

}  // namespace
}  // namespace fiscora
