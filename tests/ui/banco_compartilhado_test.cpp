// The desktop keeps the embedded database open while the other programs of
// the machine use the same file: the companion files a folder into it, and
// the parameters program that "Parâmetros" starts connects to it.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>
#include <system_error>

#include "janela_teste.h"
#include "support/executa_programa.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;
using teste::InstalacaoJanela;

// Attachments of other processes (the engine's own are system attachments).
std::int64_t conexoesDeOutros(Conexao& conexao) {
    // Each reading in a transaction of its own: the monitoring tables are a
    // snapshot taken once per transaction.
    return emTransacao(conexao, [&] {
        return conexao.inteiro(
            "SELECT COUNT(*) FROM mon$attachments WHERE mon$system_flag = 0 "
            "AND mon$attachment_id <> CURRENT_CONNECTION");
    });
}

// The process running `programa`, found by its executable.
pid_t processoDe(const fs::path& programa) {
    std::error_code erro;
    for (const auto& entrada : fs::directory_iterator("/proc", erro)) {
        const std::string nome = entrada.path().filename().string();
        if (nome.find_first_not_of("0123456789") != std::string::npos) continue;
        if (fs::read_symlink(entrada.path() / "exe", erro) == programa) {
            return static_cast<pid_t>(std::stol(nome));
        }
    }
    return 0;
}

TEST(BancoCompartilhado, TheCompanionFilesIntoTheStoreTheDesktopHasOpen) {
    InstalacaoJanela inst;
    inst.abre();
    for (std::uint32_t numero : {301U, 302U, 303U}) {
        inst.pasta.escreve("entrada/nfe" + std::to_string(numero) + ".xml",
                           inst.nfe(numero, true).xml);
    }
    const int status = teste::executaPrograma({FISCORA_CONS, "--dir", inst.pasta.caminho().string(),
                                               "process", (inst.pasta / "entrada").string()});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(inst.conexao().inteiro("SELECT COUNT(*) FROM snfetne"), 3);
    inst.fecha();
}

TEST(BancoCompartilhado, TheParametersProgramStartedFromTheDesktopConnects) {
    InstalacaoJanela inst;
    const fs::path programa = inst.pasta / "FiscoraP";
    fs::copy_file(FISCORA_P, programa, fs::copy_options::overwrite_existing);
    inst.abre();
    const auto antes = conexoesDeOutros(inst.conexao());

    // While "Parâmetros" waits for the program: once it holds a connection of
    // its own to the file the desktop has open, it is asked to stop.
    bool conectou = false;
    QTimer observador;
    QObject::connect(&observador, &QTimer::timeout, [&] {
        if (conexoesDeOutros(inst.conexao()) <= antes) return;
        conectou = true;
        if (const pid_t pid = processoDe(programa); pid != 0) ::kill(pid, SIGTERM);
    });
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, [&] {
        if (const pid_t pid = processoDe(programa); pid != 0) ::kill(pid, SIGKILL);
    });
    observador.start(100);
    limite.start(60000);
    inst.janela->comando(QStringLiteral("btnParametros"))->trigger();
    observador.stop();
    limite.stop();

    EXPECT_TRUE(conectou);
    EXPECT_TRUE(inst.caixas.empty());
    inst.fecha();
}

}  // namespace
}  // namespace fiscora
