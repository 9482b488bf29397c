// FiscoraCons backup end to end: the real binary over a temporary
// installation with its embedded database, the real gbak and the tests' FTP
// server.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "core/datas.h"
#include "output/lembrete_backup.h"
#include "output/servidor_ftp_teste.h"
#include "support/executa_cons.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

using teste::servidorFtp;
using ::testing::HasSubstr;

// Runs the real FiscoraCons binary, at the path the FISCORA_CONS macro gives, through
// teste::executaCons. pasta serves as the installation folder and saidas as a second temporary
// folder for the run's outputs. Each test runs init first, then writes settings one at a time with
// define. define's ASSERT_EQ returns only from the helper, so a failed setting is reported while
// the test goes on. The tests then run backup with flags and check the exit status, stdout or
// stderr, the files on disk and Backup/UltimoBkp as read back through settings get.
class FiscoraConsBackup : public ::testing::Test {
protected:
    using Saida = teste::SaidaCons;
    // `ambiente`: variables set for this run only, as "NAME=value ".
    Saida cons(const std::vector<std::string>& args, const std::string& ambiente = "") const {
        return teste::executaCons(FISCORA_CONS, pasta, args, saidas, ambiente);
    }
    void define(const char* secao, const char* chave, const std::string& valor) const {
        ASSERT_EQ(cons({"settings", "set", secao, chave, valor}).status, 0);
    }

    teste::PastaTemporaria pasta;
    teste::PastaTemporaria saidas;
};

TEST_F(FiscoraConsBackup, AVerifiedBackupGoesToTheDaysFileAndToTheFtpServer) {
    ASSERT_EQ(cons({"init"}).status, 0);
    std::filesystem::create_directories(pasta / "bk");
    const auto& ftp = servidorFtp();
    define("Backup", "Diretorio", (pasta / "bk").string());
    define("Backup", "FTPHost", "127.0.0.1");
    define("Backup", "FTPPorta", std::to_string(ftp.porta));
    define("Backup", "FTPUsuario", ftp.usuario);
    define("Backup", "FTPSenha", ftp.senha);
    define("Backup", "FTPSSL", "1");
    define("Backup", "FTPDiretorio", "backups");
    define("Backup", "FTPCAFile", ftp.arquivoCA);

    // --verifica makes the output report the matching record counts, and --ftp sends the verified
    // file afterwards.
    const Saida r = cons({"backup", "--verifica", "--ftp"});
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_THAT(r.out, HasSubstr("mesmo número de registros"));
    EXPECT_THAT(r.out, HasSubstr("Transferência efetuada com sucesso."));

    ConfigBackup backup;
    backup.Diretorio = (pasta / "bk").string();
    // Computes the day's file name from the same Diretorio and today's date, so the test finds the
    // file the binary wrote. Its size is then compared with the server's copy.
    const auto arquivo = arquivoBackupDoDia(backup, {}, hoje());
    EXPECT_TRUE(std::filesystem::is_regular_file(arquivo)) << arquivo;
    EXPECT_EQ(std::filesystem::file_size(ftp.raiz / "backups" / arquivo.filename()),
              std::filesystem::file_size(arquivo));
    // The date is printed in formataData's form, followed by a newline.
    EXPECT_EQ(cons({"settings", "get", "Backup", "UltimoBkp"}).out, formataData(hoje()) + "\n");
}

TEST_F(FiscoraConsBackup, AFailedBackupEndsWithStatusOneAndLeavesTheLastDateAlone) {
    ASSERT_EQ(cons({"init"}).status, 0);
    // Set to a past date, so the test can see that a failed run does not touch it.
    define("Backup", "UltimoBkp", "01/01/2026");

    // The destination folder does not exist, and the backup must fail without creating it.
    const Saida r = cons({"backup", "--arquivo", (pasta / "sem-pasta" / "f.bkp").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("O backup falhou"));
    EXPECT_FALSE(std::filesystem::exists(pasta / "sem-pasta"));
    EXPECT_EQ(cons({"settings", "get", "Backup", "UltimoBkp"}).out, "01/01/2026\n");
}

TEST_F(FiscoraConsBackup, FtpWithoutAServerConfiguredIsRefusedBeforeTheBackup) {
    ASSERT_EQ(cons({"init"}).status, 0);
    // FTP is requested with no host set. The error names the missing setting, and no backup file
    // is made, so the check runs before the backup.
    const Saida r = cons({"backup", "--arquivo", (pasta / "f.bkp").string(), "--ftp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("Backup/FTPHost"));
    EXPECT_FALSE(std::filesystem::exists(pasta / "f.bkp"));
}

TEST_F(FiscoraConsBackup, WithoutTheToolTheBackupSaysSoAndFails) {
    ASSERT_EQ(cons({"init"}).status, 0);
    // The variable applies to this run only, so gbak cannot be found on PATH.
    const Saida r = cons({"backup", "--arquivo", (pasta / "f.bkp").string()}, "PATH=/nao-existe ");
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("Impossível localizar GBAK"));
    EXPECT_FALSE(std::filesystem::exists(pasta / "f.bkp"));
}

}  // namespace
}  // namespace fiscora
