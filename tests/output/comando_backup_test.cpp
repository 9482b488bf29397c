// How the backup tools are found and called. osql and exp are not on this
// machine: for SQL Server and Oracle only the call is checked.

#include "output/comando_backup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "output/executa_ferramenta.h"
#include "output/ferramenta_backup.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

using teste::PastaTemporaria;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Contains both quote characters, to check how each engine's call quotes or carries the password.
constexpr const char* kSenha = "s3gr3d0'\"x";

// One engine's expected call: arguments, environment entries, and the text of the parameter file.
struct CasoBackup {
    const char* descricao;
    std::int16_t dbType;
    const char* database;
    std::vector<std::string> argumentos;
    std::vector<std::pair<std::string, std::string>> ambiente;
    std::string textoParametros;
};

// Firebird drops port 3050 from "srv/3050:" but keeps any other port. SQL Server doubles the "]"
// inside the bracketed name. Oracle puts everything, password included, into the parameter file,
// and the expected text has the double quote removed. The loop also checks that no argument holds
// the password.
TEST(ComandoBackup, EachEngineGetsItsCallWithThePasswordOutOfTheArguments) {
    const std::vector<CasoBackup> casos = {
        {"embedded file",
         0,
         "/dados/FISCORA.FDB",
         {"-b", "-v", "/dados/FISCORA.FDB", "/bk/f.bkp"},
         {{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", kSenha}},
         ""},
        {"server on the default port",
         0,
         "srv:/dados/F.FDB",
         {"-b", "-v", "srv:/dados/F.FDB", "/bk/f.bkp"},
         {{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", kSenha}},
         ""},
        {"server on 3050 named",
         0,
         "srv/3050:/dados/F.FDB",
         {"-b", "-v", "srv:/dados/F.FDB", "/bk/f.bkp"},
         {{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", kSenha}},
         ""},
        {"server on another port",
         0,
         "srv/3051:/dados/F.FDB",
         {"-b", "-v", "srv/3051:/dados/F.FDB", "/bk/f.bkp"},
         {{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", kSenha}},
         ""},
        {"SQL Server, names quoted inside the statement",
         1,
         "srv:base]x",
         {"-S", "srv", "-U", "SYSDBA", "-d", "base]x", "-b", "-p", "-Q",
          "BACKUP DATABASE [base]]x] TO DISK=N'/bk/f.bkp' WITH INIT, STATS=1"},
         {{"OSQLPASSWORD", kSenha}},
         ""},
        {"Oracle, everything in the parameter file",
         2,
         "ORCL",
         {"parfile=/tmp/p/exp.par"},
         {},
         "userid=\"SYSDBA/s3gr3d0'x@ORCL\"\nfile=\"/bk/f.bkp\"\nowner=\"SYSDBA\"\n"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        const auto p = configuraConexao(caso.dbType, caso.database, "SYSDBA", kSenha);
        const ComandoBackup c =
            comandoBackup(p, "/usr/bin/ferramenta", "/bk/f.bkp", "/tmp/p/exp.par");
        EXPECT_EQ(c.chamada.programa, "/usr/bin/ferramenta");
        EXPECT_EQ(c.chamada.argumentos, caso.argumentos);
        EXPECT_EQ(c.chamada.ambiente, caso.ambiente);
        EXPECT_EQ(c.textoParametros, caso.textoParametros);
        for (const auto& a : c.chamada.argumentos) EXPECT_THAT(a, Not(HasSubstr("s3gr3d0")));
    }
}

TEST(ComandoBackup, OnlyOracleWatchesForItsFailureMark) {
    // Only type 2 gets "IMP-00015" as its failure mark; the other two get an empty one.
    for (const std::int16_t tipo : {std::int16_t{0}, std::int16_t{1}, std::int16_t{2}}) {
        const auto c = comandoBackup(configuraConexao(tipo, "h:b", "u", "s"), "t", "f", "p");
        EXPECT_EQ(c.marcaFalha, tipo == 2 ? "IMP-00015" : "");
    }
}

TEST(ComandoBackup, TheRestoreCheckCreatesANewFileWithThePasswordInTheEnvironment) {
    const auto p = configuraConexao(0, "srv:/d/F.FDB", "SYSDBA", kSenha);
    // "-c" creates the restored file. The password comes through the environment, as in the backup
    // call.
    const auto c = comandoRestauracaoFirebird(p, "/usr/bin/gbak", "/bk/f.bkp", "/tmp/v/v.fdb");
    EXPECT_THAT(c.argumentos, ElementsAre("-c", "/bk/f.bkp", "/tmp/v/v.fdb"));
    EXPECT_EQ(c.valorAmbiente("ISC_PASSWORD"), kSenha);
}

// A shell stub with mode 0755, enough to count as an executable tool.
void criaExecutavel(const std::filesystem::path& p) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << "#!/bin/sh\n";
    ::chmod(p.c_str(), 0755);
}

TEST(LocalizaFerramenta, TheProgramFolderComesBeforePathAndPathBeforeNothing) {
    PastaTemporaria pasta;
    criaExecutavel(pasta / "programa" / "gbak");
    criaExecutavel(pasta / "bin1" / "osql");
    criaExecutavel(pasta / "bin2" / "gbak");
    criaExecutavel(pasta / "bin2" / "osql");
    pasta.escreve("bin1/exp", "not executable");
    // The "::" makes an empty entry between the two PATH folders.
    const std::string path = (pasta / "bin1").string() + "::" + (pasta / "bin2").string();

    // gbak is taken from the program folder even though bin2 also has one. osql is found in bin1
    // before bin2. exp in bin1 is not executable, and a name with "../" is refused.
    EXPECT_EQ(localizaFerramenta("gbak", pasta / "programa", path), pasta / "programa" / "gbak");
    EXPECT_EQ(localizaFerramenta("osql", pasta / "programa", path), pasta / "bin1" / "osql");
    EXPECT_EQ(localizaFerramenta("exp", pasta / "programa", path), std::nullopt);
    EXPECT_EQ(localizaFerramenta("../gbak", pasta / "bin1", path), std::nullopt);
    EXPECT_EQ(nomeFerramenta(TipoBanco::Firebird), "gbak");
    EXPECT_EQ(nomeFerramenta(TipoBanco::SqlServer), "osql");
    EXPECT_EQ(nomeFerramenta(TipoBanco::Oracle), "exp");
}

TEST(ExecutaFerramenta, OutputArrivesLineByLineWithTheExitStatusAndTheGivenEnvironment) {
    ChamadaFerramenta c;
    c.programa = "/bin/sh";
    // stderr arrives through the same callback. "\r\n" is trimmed, and a last line with no newline
    // is still delivered.
    c.argumentos = {"-c", "echo um; echo \"$SEGREDO\" >&2; printf 'tres\\r\\nsem fim'; exit 3"};
    c.ambiente = {{"SEGREDO", "dois"}};
    std::vector<std::string> linhas;
    const FimFerramenta fim =
        executaFerramenta(c, [&](std::string_view l) { linhas.emplace_back(l); });
    EXPECT_TRUE(fim.iniciou);
    EXPECT_EQ(fim.status, 3);
    EXPECT_FALSE(fim.ok());
    EXPECT_THAT(linhas, ElementsAre("um", "dois", "tres", "sem fim"));
}

// Spawning fails, so the null callback is never called.
TEST(ExecutaFerramenta, AMissingProgramIsReportedAsNotStarted) {
    ChamadaFerramenta c;
    c.programa = "/nao/existe/gbak";
    const FimFerramenta fim = executaFerramenta(c, nullptr);
    EXPECT_FALSE(fim.iniciou);
    EXPECT_FALSE(fim.motivo.empty());
}

}  // namespace
}  // namespace fiscora
