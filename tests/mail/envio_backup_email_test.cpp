// A backup mailed through the tests' SMTP server: packed into a zip named
// after the backup, the zip gone afterwards, failures in the journal.

#include "output/envio_backup_email.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "core/datas.h"
#include "core/progresso.h"
#include "mail/servidores_correio_teste.h"
#include "support/journal_gravado.h"
#include "support/pasta_temporaria.h"
#include "support/prompt_gravado.h"

namespace fiscora {
namespace {

using teste::servidoresCorreio;
using ::testing::Contains;
using ::testing::HasSubstr;

// Each test gets fresh sender and recipient mailboxes. The sender logs in over STARTTLS with its
// own password and verifies the server against the test servers' CA file.
class EnvioBackupEmailTest : public ::testing::Test {
protected:
    EnvioBackupEmailTest() {
        const auto& s = servidoresCorreio();
        remetente = s.novoUsuario();
        destino = s.novoUsuario();
        saidas.SMTPHost = "127.0.0.1";
        saidas.SMTPPort = s.smtp;
        saidas.TLS = true;
        saidas.Auth = true;
        saidas.SMTPUser = remetente;
        saidas.SMTPPassword = s.senhaDe(remetente);
        saidas.EmailCAFile = s.arquivoCA;
    }

    std::string remetente, destino;
    ConfigSaidas saidas;
    teste::JournalGravado journal;
    teste::PromptGravado prompt;
    teste::PastaTemporaria pasta;
    std::ostringstream saida;
    bool mostrar = true;
    // Progress text goes to saida and is shown because mostrar is true, so the recipient line can
    // be read back.
    ProgressoConsole progresso{saida, mostrar};
};

TEST_F(EnvioBackupEmailTest, TheBackupArrivesZippedUnderItsOwnNameAndTheZipIsRemoved) {
    const auto& s = servidoresCorreio();
    // A 50,000-byte backup gives the zip real content to carry.
    const auto backup = pasta.escreve("fiscora_20260301.bkp", std::string(50'000, 'b'));

    EXPECT_TRUE(
        enviaBackupEmail(saidas, backup, destino + "@local.teste", journal, prompt, progresso));
    EXPECT_TRUE(prompt.erros.empty());
    ASSERT_EQ(s.quantas(destino), 1);
    const std::string recebida = s.mensagens(destino).back();
    EXPECT_THAT(recebida, HasSubstr("fiscora_20260301.zip"));
    // The subject carries today's date as formatted by formataData.
    EXPECT_THAT(recebida, HasSubstr("Backup Fiscora [ " + formataData(hoje()) + " ]"));
    EXPECT_THAT(saida.str(), HasSubstr("Enviando backup para: " + destino + "@local.teste"));
    EXPECT_FALSE(std::filesystem::exists(pasta / "fiscora_20260301.zip"));
    // Only the zip is removed; the backup itself stays.
    EXPECT_TRUE(std::filesystem::exists(backup));
}

TEST_F(EnvioBackupEmailTest, AFailureGoesToTheJournalWithoutABoxAndTheZipIsRemoved) {
    // A wrong password makes the login fail. prompt.erros stays empty, so no message box is shown,
    // and the error goes to the journal instead.
    saidas.SMTPPassword = "errada";
    const auto backup = pasta.escreve("fiscora_20260301.bkp", "b");

    EXPECT_FALSE(
        enviaBackupEmail(saidas, backup, destino + "@local.teste", journal, prompt, progresso));
    EXPECT_TRUE(prompt.erros.empty());
    EXPECT_THAT(journal.textos(), Contains(HasSubstr("Erro : ")));
    EXPECT_FALSE(std::filesystem::exists(pasta / "fiscora_20260301.zip"));

    // A backup path that does not exist also returns false and is reported in the journal as not
    // found.
    EXPECT_FALSE(enviaBackupEmail(saidas, pasta / "nao-existe.bkp", destino + "@local.teste",
                                  journal, prompt, progresso));
    EXPECT_THAT(journal.textos(), Contains(HasSubstr("não encontrado")));
}

}  // namespace
}  // namespace fiscora
