/*
 * Tests the start check and the database connection against temporary installations. Each test
 * prepares files and settings, builds a ModuloDados from a command line and an installation
 * folder, and runs verificaInicio or conectaBanco with a PromptGravado that records the error
 * boxes. It then checks the return value, those recorded errors and the data module's resulting
 * state. Tests that need a working database create a real embedded Firebird file through
 * instalacaoComBanco.
 */
#include "app/verifica_inicio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "app/conecta_banco.h"
#include "core/chave_segredo.h"
#include "core/codificador_segredo.h"
#include "db/conexao.h"
#include "support/pasta_temporaria.h"
#include "support/prompt_gravado.h"

namespace fiscora {
namespace {

using teste::PastaTemporaria;
using teste::PromptGravado;

// An installation that passes the files check, with a fresh embedded
// database named in its settings (after `ini`, so that `ini` may add keys
// of its own to [DB]).
void instalacaoComBanco(const PastaTemporaria& pasta, const std::string& ini = "") {
    // The database file lives inside the temporary folder, so it goes away with the folder.
    const auto banco = pasta / "FISCORA.FDB";
    Conexao::criaBancoFirebird(banco.string(), "SYSDBA", "");
    // The [DB] section comes after the caller's text, so a test can add its own keys to that
    // section.
    teste::preparaInstalacao(pasta, ini + "\n[DB]\nDatabase=" + banco.string() + "\nUser=SYSDBA\n");
}

// Records the last line that the check shows on the message bar. Its initial text tells whether
// anything was shown at all.
class BarraGravada final : public BarraMensagens {
public:
    std::string linha = "não mostrada";
    void mostra(const std::string& l) override { linha = l; }
};

// The mode flags and the user come only from the arguments on the command line. The folder given
// to the constructor becomes FilePath with a trailing separator.
TEST(DataModule, RunStateComesFromTheCommandLine) {
    PastaTemporaria pasta;
    const ModuloDados interativo("/opt/fiscora/FiscoraT /RECUPERAR", pasta.caminho());
    EXPECT_EQ(interativo.Usuario, "");
    EXPECT_TRUE(interativo.modos.RecXML);
    EXPECT_EQ(interativo.FilePath, (pasta.caminho() / "").string());
    EXPECT_EQ(interativo.mensagens.catalogo().size(), 5U);

    // The /TAREFA argument sets the manifest mode and makes "MANIFESTO" both the user and the user
    // name.
    const ModuloDados tarefa("/opt/fiscora/FiscoraT /TAREFA", pasta.caminho());
    EXPECT_TRUE(tarefa.modos.ProcManifesto);
    EXPECT_EQ(tarefa.Usuario, "MANIFESTO");
    EXPECT_EQ(tarefa.NomeUsuario, "MANIFESTO");
}

TEST(VerificaInicio, ReadsSettingsAndLetsTheSettingDecideTheRecoveryToolbar) {
    PastaTemporaria pasta;
    instalacaoComBanco(pasta,
                       "[Opcoes]\nShowDownXmlCons=0\n[Processamento]\nProcessar=0\n"
                       "[Empresas]\nCNPJ0=11222333000181\nRazao0=Empresa A\n[SEFAZ]\nUF=SP\n");
    // The command line asks for the recovery mode, but the setting ShowDownXmlCons=0 must turn
    // RecXML off again.
    ModuloDados dm("/opt/FiscoraT /RECUPERAR /AUTOMATICO", pasta.caminho());
    // A message is shown before the check, so the test can prove that the check clears the bar.
    dm.mensagens.exibeMensagem("MSG_SYS_ATUALIZA", {}, true);
    PromptGravado prompt;
    BarraGravada barra;

    ASSERT_TRUE(verificaInicio(dm, prompt, &barra)) << ::testing::PrintToString(prompt.erros);
    EXPECT_FALSE(dm.modos.RecXML);
    EXPECT_TRUE(dm.config.Processamento.Processar);
    // The bar starts over: only the warning of a company without a
    // certificate is on it.
    ASSERT_EQ(dm.mensagens.ativas().size(), 1U);
    // rfind with position 0 returning 0 means the active entry starts with that key and its
    // separator.
    EXPECT_EQ(dm.mensagens.ativas()[0].rfind("MSG_SYS_SEMCERTI|", 0), 0U);
    EXPECT_NE(barra.linha.find("Nenhum certificado digital válido"), std::string::npos);
    ASSERT_TRUE(dm.sefaz.has_value());
    EXPECT_EQ(dm.sefaz->nfe.uf, "SP");
}

TEST(VerificaInicio, WithoutOwnCompaniesTheSefazClientIsNotConfigured) {
    PastaTemporaria pasta;
    // A settings file with no [Empresas] section leaves no own company, so the SEFAZ client stays
    // unset while the start still succeeds.
    instalacaoComBanco(pasta, "[SEFAZ]\nAmbiente=7\n");
    ModuloDados dm("FiscoraT", pasta.caminho());
    PromptGravado prompt;
    EXPECT_TRUE(verificaInicio(dm, prompt, nullptr));
    EXPECT_FALSE(dm.sefaz.has_value());
}

TEST(VerificaInicio, StopsNamingTheLastMissingFile) {
    PastaTemporaria pasta;
    instalacaoComBanco(pasta);
    // Two required items are removed, but the single error box must name only the MDFe schemas
    // pattern, which is the last missing one.
    std::filesystem::remove(pasta / "FiscoraCons");
    std::filesystem::remove_all(pasta / "MDFe");
    ModuloDados dm("FiscoraT", pasta.caminho());
    PromptGravado prompt;

    EXPECT_FALSE(verificaInicio(dm, prompt, nullptr));
    ASSERT_EQ(prompt.erros.size(), 1U);
    EXPECT_EQ(prompt.erros[0],
              "Existe arquivos ou programas faltando, a execução não será realizada !\n"
              "Arquivo não encontrado: " +
                  (pasta / "MDFe" / "schemas" / "*.xsd").string() +
                  "\nA reinstalação do programa poderá resolver");
}

TEST(VerificaInicio, ABadSecretEndsTheStartNamingItsKey) {
    PastaTemporaria pasta;
    std::string valida = codifica("segredo", kChavePadrao);
    // The altered character makes the stored secret fail to decode. The error must then name both
    // the key and its section.
    valida[valida.size() - 3] = static_cast<char>(valida[valida.size() - 3] + 1);  // check block
    instalacaoComBanco(pasta, "[Saidas]\nSMTPPassword=" + valida + "\n");
    ModuloDados dm("FiscoraT", pasta.caminho());
    PromptGravado prompt;

    EXPECT_FALSE(verificaInicio(dm, prompt, nullptr));
    ASSERT_EQ(prompt.erros.size(), 1U);
    EXPECT_NE(prompt.erros[0].find("SMTPPassword"), std::string::npos);
    EXPECT_NE(prompt.erros[0].find("[Saidas]"), std::string::npos);
}

TEST(VerificaInicio, ConnectsAndUpgradesTheDatabase) {
    PastaTemporaria pasta;
    instalacaoComBanco(pasta);
    ModuloDados dm("FiscoraT", pasta.caminho());
    PromptGravado prompt;
    ASSERT_TRUE(verificaInicio(dm, prompt, nullptr)) << ::testing::PrintToString(prompt.erros);
    ASSERT_NE(dm.conexao, nullptr);
    EXPECT_GT(dm.config.Opcoes.VERSTRUT, 0);
    // A count of zero on a fresh database shows the upgrade created this table.
    EXPECT_EQ(emTransacao(*dm.conexao,
                          [&] { return dm.conexao->inteiro("SELECT COUNT(*) FROM snfetne"); }),
              0);
}

TEST(VerificaInicio, AnUnreachableDatabaseEndsEveryModeButTheParametersProgram) {
    // The same unreachable database is tried with two command lines. The regular program must
    // stop, while the parameters program goes on. Each case must show exactly one error box.
    for (const auto& [linha, continua] :
         std::vector<std::pair<std::string, bool>>{{"FiscoraT", false}, {"/opt/FiscoraP", true}}) {
        PastaTemporaria pasta;
        teste::preparaInstalacao(pasta,
                                 "[DB]\nDatabase=" + (pasta / "nao-existe.fdb").string() + "\n");
        ModuloDados dm(linha, pasta.caminho());
        PromptGravado prompt;
        EXPECT_EQ(verificaInicio(dm, prompt, nullptr), continua) << linha;
        ASSERT_EQ(prompt.erros.size(), 1U);
        EXPECT_EQ(prompt.erros[0].rfind("Erro na conexão com o banco de dados.\r\n", 0), 0U);
        // The failed connection must not create the database file it was pointed at.
        EXPECT_FALSE(std::filesystem::exists(pasta / "nao-existe.fdb"));
    }
}

// A settings file the upgrade cannot rewrite: the schema is in place, the
// start goes on with the connection, and the one error box says what failed
// and why the upgrade will run again.
void esperaVersaoNaoGravada(const PromptGravado& prompt, const std::filesystem::path& ini) {
    ASSERT_EQ(prompt.erros.size(), 1U) << ::testing::PrintToString(prompt.erros);
    EXPECT_EQ(prompt.erros[0].rfind("A estrutura do banco de dados foi atualizada, mas a versão "
                                    "aplicada não pôde ser gravada em " +
                                        ini.string(),
                                    0),
              0U)
        << prompt.erros[0];
}

TEST(ConectaBanco, SettingsThatCannotRecordTheUpgradeLeaveTheConnectionOpen) {
    // An installation folder that cannot be written, for root too: one of its
    // parents is a regular file. The settings are the ones already read.
    PastaTemporaria pasta;
    const auto banco = pasta / "FISCORA.FDB";
    Conexao::criaBancoFirebird(banco.string(), "SYSDBA", "");
    // escreve creates a regular file named "arquivo", and "instalacao" is placed under it. That
    // folder can never be created, so the settings cannot be written.
    const auto instalacao = pasta.escreve("arquivo", "") / "instalacao";
    ModuloDados dm("FiscoraT", instalacao);
    dm.config.DB.Database = banco.string();
    dm.config.DB.User = "SYSDBA";
    PromptGravado prompt;

    std::unique_ptr<Conexao> conexao;
    // A failure to record the version must not throw or lose the connection. The settings keep the
    // new version in memory.
    ASSERT_NO_THROW(conexao = conectaBanco(dm, prompt));
    ASSERT_NE(conexao, nullptr);
    EXPECT_EQ(
        emTransacao(*conexao, [&] { return conexao->inteiro("SELECT COUNT(*) FROM snfetne"); }), 0);
    EXPECT_GT(dm.config.Opcoes.VERSTRUT, 0);
    esperaVersaoNaoGravada(prompt, instalacao / "kvoDEdA.ini");
}

TEST(VerificaInicio, AReadOnlyInstallationStartsAndSaysTheUpgradeWasNotRecorded) {
    // Under root the folder's permissions do not stop writes, so the test could not produce the
    // failure it checks.
    if (::geteuid() == 0) GTEST_SKIP() << "as root a read-only folder still takes new files";
    PastaTemporaria pasta;
    instalacaoComBanco(pasta);
    std::filesystem::permissions(pasta.caminho(),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    ModuloDados dm("FiscoraT", pasta.caminho());
    PromptGravado prompt;
    const bool iniciou = verificaInicio(dm, prompt, nullptr);
    // Write permission is given back before the checks run, so a failed assertion still leaves a
    // folder the temporary folder's cleanup can remove.
    std::filesystem::permissions(pasta.caminho(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);

    EXPECT_TRUE(iniciou);
    EXPECT_NE(dm.conexao, nullptr);
    esperaVersaoNaoGravada(prompt, pasta / "kvoDEdA.ini");
}

TEST(VerificaInicio, AnUnknownEnvironmentIsRefusedRatherThanGuessed) {
    PastaTemporaria pasta;
    // An Ambiente value the check does not accept stops the start. The one error box must mention
    // the setting by name.
    instalacaoComBanco(pasta, "[SEFAZ]\nAmbiente=3\n[Empresas]\nCNPJ0=11222333000181\n");
    ModuloDados dm("FiscoraT", pasta.caminho());
    PromptGravado prompt;
    EXPECT_FALSE(verificaInicio(dm, prompt, nullptr));
    ASSERT_EQ(prompt.erros.size(), 1U);
    EXPECT_NE(prompt.erros[0].find("Ambiente"), std::string::npos);
}

}  // namespace
}  // namespace fiscora
