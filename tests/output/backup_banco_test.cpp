// The backup run with the real gbak, on an embedded database file and on
// the Firebird server on loopback.

#include "output/backup_banco.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "output/envio_backup_email.h"
#include "output/ferramenta_backup.h"
#include "output/verifica_backup.h"
#include "support/banco_teste.h"
#include "support/journal_gravado.h"
#include "support/prompt_gravado.h"
#include "support/servidor_firebird_teste.h"

namespace fiscora {
namespace {

using teste::BancoTeste;
using teste::JournalGravado;
using teste::PastaTemporaria;
using teste::PromptGravado;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The table `vazia` is left with no rows. All inserts run in one transaction, committed at the
// end.
void preenche(Conexao& conexao, int linhas) {
    conexao.executa("CREATE TABLE notas (id INTEGER NOT NULL PRIMARY KEY, texto VARCHAR(40))");
    conexao.executa("CREATE TABLE vazia (id INTEGER)");
    conexao.inicia();
    for (int i = 1; i <= linhas; ++i) {
        conexao.executa("INSERT INTO notas (id, texto) VALUES (:id, :t)",
                        {{"id", std::int64_t{i}}, {"t", std::string("nota ") + std::to_string(i)}});
    }
    conexao.confirma();
}

std::string conteudo(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Throws instead of skipping, so a machine without gbak fails these tests.
std::filesystem::path gbak() {
    const auto f = localizaFerramenta("gbak", {});
    if (!f) throw std::runtime_error("gbak não está instalado");
    return *f;
}

TEST(BackupBanco, AVerifiedBackupOfTheEmbeddedFileReplacesThePreviousOne) {
    BancoTeste banco;
    preenche(banco.conexao(), 50);
    PastaTemporaria destino;
    // An existing file with known text, so the test can tell it was replaced.
    const auto arquivo = destino.escreve("fiscora_20261213.bkp", "backup anterior");
    JournalGravado journal;
    PromptGravado prompt;

    const ResultadoBackup r = executaBackup(
        banco.parametros(), arquivo, {.pastaPrograma = {}, .verifica = true}, journal, prompt);

    EXPECT_TRUE(r.ok) << r.motivo;
    EXPECT_THAT(prompt.erros, IsEmpty());
    EXPECT_NE(conteudo(arquivo), "backup anterior");
    // After success the provisional file beside the target must be gone.
    EXPECT_FALSE(std::filesystem::exists(arquivoProvisorio(arquivo)));
    EXPECT_THAT(journal.textos(), Contains("processo encerrado..."));
    EXPECT_THAT(journal.textos(), Contains(HasSubstr("mesmo número de registros")));
    // gbak's own verbose lines came through
    EXPECT_THAT(journal.textos(), Contains(HasSubstr("NOTAS")));
}

TEST(BackupBanco, TheBackupIsNoMoreOpenThanTheDatabaseFile) {
    // A tool on its own gives new files the umask's 0644: every user of the
    // machine could read every document of the company.
    const mode_t umaskAntes = ::umask(022);
    // Two modes, so matching could not happen by accident of the umask 022 set above.
    for (const mode_t modoBanco : {mode_t{0600}, mode_t{0660}}) {
        BancoTeste banco;
        ASSERT_EQ(::chmod(banco.caminho().c_str(), modoBanco), 0);
        PastaTemporaria destino;
        JournalGravado journal;
        PromptGravado prompt;
        const auto arquivo = destino / "fiscora_20261214.bkp";
        ASSERT_TRUE(executaBackup(banco.parametros(), arquivo, {}, journal, prompt).ok);
        struct stat bancoStat {
        }, backup{};
        ASSERT_EQ(::stat(banco.caminho().c_str(), &bancoStat), 0);
        ASSERT_EQ(::stat(arquivo.c_str(), &backup), 0);
        // Only the permission bits are compared; the group must match the database file's too.
        EXPECT_EQ(backup.st_mode & 07777, modoBanco) << std::oct << modoBanco;
        EXPECT_EQ(backup.st_gid, bancoStat.st_gid);
    }
    ::umask(umaskAntes);
}

TEST(BackupBanco, TheZipThatMailsABackupIsNoMoreOpenThanTheBackup) {
    const mode_t umaskAntes = ::umask(022);
    PastaTemporaria pasta;
    for (const mode_t modo : {mode_t{0600}, mode_t{0660}}) {
        const auto backup = pasta.escreve("fiscora_20261214.bkp", "backup");
        ASSERT_EQ(::chmod(backup.c_str(), modo), 0);
        const auto zip = pasta / "fiscora_20261214.zip";
        // Removed on each pass so `compactaBackup` creates the zip anew and its mode is the one
        // derived now.
        std::filesystem::remove(zip);
        compactaBackup(backup, zip);
        struct stat st {};
        ASSERT_EQ(::stat(zip.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, modo) << std::oct << modo;
    }
    ::umask(umaskAntes);
}

TEST(BackupBanco, AFailedRunIsAFailureAndKeepsThePreviousBackup) {
    PastaTemporaria pasta;
    const auto arquivo = pasta.escreve("fiscora_20261213.bkp", "backup anterior");
    JournalGravado journal;
    PromptGravado prompt;
    // Type 0 with a database file that does not exist, so gbak starts and exits with an error.
    const auto p = configuraConexao(0, (pasta / "nao-existe.fdb").string(), "SYSDBA", "x");

    const ResultadoBackup r = executaBackup(p, arquivo, {}, journal, prompt);

    EXPECT_FALSE(r.ok);
    EXPECT_THAT(r.motivo, HasSubstr("gbak terminou com status"));
    // The previous backup must survive a failed run byte for byte.
    EXPECT_EQ(conteudo(arquivo), "backup anterior");
    EXPECT_FALSE(std::filesystem::exists(arquivoProvisorio(arquivo)));
    ASSERT_EQ(prompt.titulos.size(), 1u);
    EXPECT_EQ(prompt.titulos[0], "Erro de backup");
}

TEST(BackupBanco, AnEmptyFileFieldIsRefusedBeforeAnythingRuns) {
    BancoTeste banco;
    JournalGravado journal;
    PromptGravado prompt;
    // An empty target path yields this error message and no result.
    EXPECT_FALSE(executaBackup(banco.parametros(), {}, {}, journal, prompt).ok);
    EXPECT_THAT(prompt.erros, Contains("Nenhum arquivo de backup selecionado !"));
}

TEST(VerificaBackup, ATruncatedBackupDoesNotRestoreAndFailsTheCheck) {
    BancoTeste banco;
    // 2000 rows make the backup big enough that cutting it in half leaves it unrestorable.
    preenche(banco.conexao(), 2000);
    PastaTemporaria destino;
    const auto arquivo = destino / "f.bkp";
    JournalGravado journal;
    PromptGravado prompt;
    ASSERT_TRUE(executaBackup(banco.parametros(), arquivo, {}, journal, prompt).ok);
    const ContagemTabelas origem = contaLinhas(banco.conexao());
    EXPECT_EQ(origem.at("NOTAS"), 2000);

    // The intact file must pass first, so the later failure comes from the truncation alone.
    EXPECT_TRUE(verificaBackupFirebird(banco.parametros(), gbak(), arquivo, origem, journal).ok);
    std::filesystem::resize_file(arquivo, std::filesystem::file_size(arquivo) / 2);
    const ResultadoVerificacao r =
        verificaBackupFirebird(banco.parametros(), gbak(), arquivo, origem, journal);
    EXPECT_FALSE(r.ok);
    EXPECT_THAT(r.motivo, HasSubstr("não pôde ser restaurado"));
}

TEST(VerificaBackup, ARowCountThatDiffersFromTheSourceFailsTheCheck) {
    BancoTeste banco;
    preenche(banco.conexao(), 10);
    PastaTemporaria destino;
    const auto arquivo = destino / "f.bkp";
    JournalGravado journal;
    PromptGravado prompt;
    ASSERT_TRUE(executaBackup(banco.parametros(), arquivo, {}, journal, prompt).ok);
    // A row added after the backup makes the source count 11 against 10 in the file.
    banco.conexao().executa("INSERT INTO notas (id) VALUES (11)");

    const ResultadoVerificacao r = verificaBackupFirebird(banco.parametros(), gbak(), arquivo,
                                                          contaLinhas(banco.conexao()), journal);
    EXPECT_FALSE(r.ok);
    EXPECT_THAT(journal.textos(), Contains("Tabela NOTAS: 11 no banco, 10 no backup"));
}

TEST(BackupBanco, AVerifiedBackupThroughTheServerOnLoopback) {
    // Skipped unless a server is configured through FISCORA_FB_SERVER.
    const auto servidor = teste::servidorFirebird();
    if (!servidor) GTEST_SKIP() << "no Firebird server (FISCORA_FB_SERVER)";
    const std::string& senha = servidor->senha;
    PastaTemporaria pasta;
    const std::string database = servidor->banco(pasta, "servidor.fdb");
    Conexao::criaBancoFirebird(database, "SYSDBA", senha);
    const auto p = configuraConexao(0, database, "SYSDBA", senha);
    {
        auto conexao = Conexao::abre(p);
        preenche(*conexao, 25);
    }
    PastaTemporaria destino;
    JournalGravado journal;
    PromptGravado prompt;

    const ResultadoBackup r = executaBackup(
        p, destino / "fiscora.bkp", {.pastaPrograma = {}, .verifica = true}, journal, prompt);
    EXPECT_TRUE(r.ok) << r.motivo;
    EXPECT_TRUE(std::filesystem::is_regular_file(destino / "fiscora.bkp"));

    // A wrong password must fail and leave no file behind.
    const auto errada = configuraConexao(0, database, "SYSDBA", "senha-errada");
    EXPECT_FALSE(executaBackup(errada, destino / "outro.bkp", {}, journal, prompt).ok);
    EXPECT_FALSE(std::filesystem::exists(destino / "outro.bkp"));
}

}  // namespace
}  // namespace fiscora
