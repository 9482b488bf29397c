// The upload of a backup to a real FTP server on loopback (pure-ftpd), plain
// and with explicit TLS.

#include "output/envio_ftp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "output/servidor_ftp_teste.h"
#include "support/servidores/pki_teste.h"
#include "support/journal_gravado.h"
#include "support/pasta_temporaria.h"
#include "support/prompt_gravado.h"

namespace fiscora {
namespace {

using teste::JournalGravado;
using teste::PastaTemporaria;
using teste::PromptGravado;
using teste::servidorFtp;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Runs enviaBackupFtp against the shared loopback FTP server that servidorFtp describes. configFtp
// copies that server's port, user, password and CA file into a ConfigBackup, and destinoFtp turns
// the ConfigBackup into the destination. The success test first plants an older file under the
// server's backups folder, then uploads and checks the remote bytes, an empty prompt and the
// journal lines in order. The failure test changes one setting per case and expects false, exactly
// one prompt error and the same cause in the journal. The port test needs no server and checks
// only how destinoFtp reads FTPPorta.
ConfigBackup configFtp(bool tls) {
    const auto& s = servidorFtp();
    ConfigBackup c;
    c.FTPHost = "localhost";
    c.FTPPorta = std::to_string(s.porta);
    c.FTPUsuario = s.usuario;
    c.FTPSenha = s.senha;
    c.FTPSSL = tls;
    c.FTPDiretorio = "backups";
    c.FTPCAFile = s.arquivoCA;
    return c;
}

// One upload scenario. descricao labels the trace and is also appended to the content, so each
// case's content differs from the case before it.
struct CasoEnvio {
    const char* descricao;
    bool tls;
    std::string arquivo;  // file name of the backup sent
};

TEST(EnvioFtp, TheBackupArrivesUnderItsOwnNameReplacingAnOlderOne) {
    const std::vector<CasoEnvio> casos = {
        {"plain", false, "fiscora_20261212.bkp"},
        {"explicit TLS", true, "fiscora_20261213.bkp"},
        {"a name that is not URL syntax", false, "a b#c?d%.bkp"},
    };
    PastaTemporaria local;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        // The path is built from the server's root on local disk, so the test can plant and read
        // the remote file directly, without FTP.
        const auto remoto = servidorFtp().raiz / "backups" / caso.arquivo;
        // The older content is written first, so the upload must replace an existing file. The
        // later equality would fail if the new bytes were appended to "antigo".
        std::ofstream(remoto) << "antigo";
        // The server's sessions may run as another user.
        std::filesystem::permissions(remoto, std::filesystem::perms(0666));
        // Gives 100,000 bytes plus the description, so a short write or a file left from an
        // earlier case cannot match.
        const std::string conteudo = std::string(100'000, 'x') + caso.descricao;
        const auto arquivo = local.escreve(caso.arquivo, conteudo);
        const ConfigBackup config = configFtp(caso.tls);
        JournalGravado journal;
        PromptGravado prompt;

        EXPECT_TRUE(enviaBackupFtp(destinoFtp(config), arquivo, journal, prompt));
        EXPECT_THAT(prompt.erros, IsEmpty());
        EXPECT_EQ(local.le(remoto), conteudo);
        // The journal repeats the host and port exactly as configured, the remote folder name and
        // the full local path of the file sent.
        EXPECT_THAT(journal.textos(),
                    ElementsAre("Conectando ao FTP [ localhost:" + config.FTPPorta + " ]",
                                "Abrindo diretório [ backups ]",
                                "Enviando arquivo [ " + arquivo.string() + " ]",
                                "Transferência efetuada com sucesso."));
    }
}

// One failure scenario. altera edits a config that starts with the plain settings, and texto is
// the cause expected after the heading in both channels.
struct CasoFalha {
    const char* descricao;
    std::function<void(ConfigBackup&)> altera;
    std::string texto;
};

TEST(EnvioFtp, FailuresAreToldWithTheirCauseAndNothingIsLeftBehind) {
    const std::vector<CasoFalha> casos = {
        {"wrong password", [](ConfigBackup& c) { c.FTPSenha = "errada"; }, "Usuário ou senha"},
        {"wrong password over TLS",
         [](ConfigBackup& c) {
             // The whole config is replaced because the case starts from plain settings and TLS
             // needs configFtp(true).
             c = configFtp(true);
             c.FTPSenha = "errada";
         },
         "Usuário ou senha"},
        {"missing folder", [](ConfigBackup& c) { c.FTPDiretorio = "nao-existe"; },
         "Diretório [ nao-existe ] não encontrado"},
        {"certificate from an authority nobody trusts",
         [](ConfigBackup& c) {
             c = configFtp(true);
             // With a CA from another authority, the server's certificate cannot be verified, so
             // the transfer must fail on the certificate.
             c.FTPCAFile = teste::pkiTeste().caEstranhaPem.string();
         },
         "O certificado"},
    };
    PastaTemporaria local;
    // One local file is shared by all cases, under a name that no success case uses, so the check
    // after the loop can look for it on the server.
    const auto arquivo = local.escreve("fiscora_falha.bkp", "dados");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        ConfigBackup config = configFtp(false);
        caso.altera(config);
        JournalGravado journal;
        PromptGravado prompt;

        EXPECT_FALSE(enviaBackupFtp(destinoFtp(config), arquivo, journal, prompt));
        ASSERT_EQ(prompt.erros.size(), 1u);
        // The prompt puts a newline between the heading and the cause, while the journal joins
        // them with "!.". Both forms are checked.
        EXPECT_THAT(prompt.erros[0], HasSubstr("Erro na transferência.\n" + caso.texto));
        EXPECT_THAT(journal.textos(), Contains(HasSubstr("Erro na transferência!." + caso.texto)));
        EXPECT_THAT(journal.textos(), Not(Contains("Transferência efetuada com sucesso.")));
    }
    // Checked after every case has run: no failing attempt left the file, whole or partial, in the
    // remote folder.
    EXPECT_FALSE(std::filesystem::exists(servidorFtp().raiz / "backups" / "fiscora_falha.bkp"));
}

TEST(EnvioFtp, ThePortFallsBackTo21WhenMissingOrNotANumber) {
    // Covers an empty string, zero, a non-number and a value above 65535. Each must give 21, and
    // the streamed text shows which input failed.
    for (const char* texto : {"", "0", "abc", "70000"}) {
        ConfigBackup c;
        c.FTPPorta = texto;
        EXPECT_EQ(destinoFtp(c).porta, 21) << texto;
    }
    ConfigBackup c;
    // A valid number is kept as given.
    c.FTPPorta = "2121";
    EXPECT_EQ(destinoFtp(c).porta, 2121);
}

}  // namespace
}  // namespace fiscora
