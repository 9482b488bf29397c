// The Backup tab in the main window: the reminders at start and close run
// the missing day's backup with the real gbak, and a close that ran one
// keeps the window open.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "output/lembrete_backup.h"
#include "ui/janela_teste.h"

namespace fiscora {
namespace {

using teste::CaixaVista;
using teste::InstalacaoJanela;
using teste::PastaTemporaria;

// Drives the main window through its backup reminders with automatic backup on and a temporary
// destination folder, then checks the message boxes the test window recorded, the files written
// and the saved configuration. houveCaixa scans those recorded boxes for one whose text starts
// with a given prefix, so a check ignores whatever follows it in the message. The first test
// follows the order of events: opening reports and runs the previous day's backup, the first close
// runs today's and keeps the window open, and the second close shuts it. The second test answers
// No and checks that nothing is written and the four backup commands exist and are enabled.
bool houveCaixa(const std::vector<CaixaVista>& caixas, const QString& inicio) {
    for (const auto& c : caixas) {
        if (c.texto.startsWith(inicio)) return true;
    }
    return false;
}

TEST(PaginaBackup, TheRemindersRunTheMissingBackupsAndACloseThatRanOneKeepsTheWindowOpen) {
    PastaTemporaria destino;
    InstalacaoJanela inst("", true, "",
                          "[Backup]\nAutomatico=1\nDiretorio=" + destino.caminho().string() + "\n");
    inst.abre();
    // Processes pending events so the work that opening starts can finish before anything is
    // checked.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();

    ConfigBackup backup;
    backup.Diretorio = destino.caminho().string();
    const auto ontem =
        std::chrono::year_month_day{std::chrono::sys_days{hoje()} - std::chrono::days{1}};
    // Yesterday's and today's file names are worked out up front: yesterday's file must exist
    // right after opening, and today's only after the first close.
    const auto arquivoOntem = arquivoBackupDoDia(backup, {}, ontem);
    const auto arquivoHoje = arquivoBackupDoDia(backup, {}, hoje());
    EXPECT_TRUE(houveCaixa(inst.caixas,
                           QStringLiteral("Não foi encontrado backup referente ao dia anterior.")));
    EXPECT_TRUE(std::filesystem::is_regular_file(arquivoOntem));
    EXPECT_TRUE(houveCaixa(inst.caixas, QStringLiteral("Backup efetuado com sucesso !")));
    EXPECT_EQ(inst.dm->config.Backup.UltimoBkp, formataData(hoje()));

    inst.janela->close();
    EXPECT_TRUE(inst.janela->isVisible());
    EXPECT_TRUE(std::filesystem::is_regular_file(arquivoHoje));
    auto* campo = inst.janela->findChild<QLineEdit*>(QStringLiteral("edtArqBackup"));
    ASSERT_NE(campo, nullptr);
    EXPECT_EQ(campo->text().toStdString(), arquivoHoje.string());

    // Clearing the recorded boxes lets the second close prove that it shows no reminder at all.
    inst.caixas.clear();
    inst.janela->close();
    EXPECT_FALSE(inst.janela->isVisible());
    EXPECT_TRUE(inst.caixas.empty());
}

TEST(PaginaBackup, AnsweringNoRunsNothingAndTheBackupCommandsAreThere) {
    PastaTemporaria destino;
    InstalacaoJanela inst("", true, "",
                          "[Backup]\nAutomatico=1\nDiretorio=" + destino.caminho().string() + "\n");
    inst.resposta = QMessageBox::No;
    inst.abre();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    EXPECT_TRUE(std::filesystem::is_empty(destino.caminho()));
    for (const char* nome : {"btnBackup", "btnSelArqBackup", "btnBackupEmail", "btnBackupFTP"}) {
        QAction* a = inst.janela->comando(QString::fromUtf8(nome));
        ASSERT_NE(a, nullptr) << nome;
        EXPECT_TRUE(a->isEnabled()) << nome;
    }
    inst.janela->close();
    EXPECT_FALSE(inst.janela->isVisible());
}

}  // namespace
}  // namespace fiscora
