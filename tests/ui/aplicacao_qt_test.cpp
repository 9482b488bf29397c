// What the desktop programs set on their application: Qt's own buttons and
// dialogs in Portuguese, and window titles left as the windows give them.

#include "ui/comum/aplicacao_qt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

namespace fiscora {
namespace {

TEST(AplicacaoQt, StandardButtonsReadInPortuguese) {
    preparaAplicacao(*QCoreApplication::instance(), QStringLiteral("Fiscora | Gerenciador de XML"));
    QMessageBox pergunta(QMessageBox::Question, QStringLiteral("Confirmação"),
                         QStringLiteral("Deseja continuar?"), QMessageBox::Yes | QMessageBox::No);
    QDialogButtonBox botoes(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    const std::pair<QAbstractButton*, const char*> casos[] = {
        {pergunta.button(QMessageBox::Yes), "Sim"},
        {pergunta.button(QMessageBox::No), "Não"},
        {botoes.button(QDialogButtonBox::Cancel), "Cancelar"},
    };
    for (const auto& [botao, texto] : casos) {
        ASSERT_NE(botao, nullptr) << texto;
        EXPECT_EQ(botao->text().remove(QLatin1Char('&')), QString::fromUtf8(texto));
    }
}

// A display name set once is appended by Qt to every window title, which
// cut the dialogs' titles; the name must stay a plain application name.
TEST(AplicacaoQt, TheProgramNameIsNotAddedToWindowTitles) {
    const QString antes = QCoreApplication::applicationName();
    preparaAplicacao(*QCoreApplication::instance(), QStringLiteral("Fiscora - Parâmetros"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Fiscora - Parâmetros"));
    // Unpinned, the display name follows the application name.
    QCoreApplication::setApplicationName(QStringLiteral("outro"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("outro"));
    QCoreApplication::setApplicationName(antes);
}

}  // namespace
}  // namespace fiscora
