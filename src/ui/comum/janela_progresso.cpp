/*
 * Shows a borderless progress strip whose title, status text and bar mirror an EstadoProgresso.
 * exibe, avanca and oculta first ask that state whether to act, given the data module's isShown
 * flag, then redraw from it. Each visible step runs pending events so the window paints while the
 * caller keeps the thread. progressoEmJanela makes the data module build such windows.
 */
#include "janela_progresso.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <memory>

#include "app/modulo_dados.h"
#include "ui/comum/texto_qt.h"

namespace fiscora {

JanelaProgresso::JanelaProgresso(const bool& isShown, QWidget* janelaPrincipal)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      isShown_(isShown),
      janelaPrincipal_(janelaPrincipal),
      titulo_(new QLabel(QStringLiteral("Aguarde comunicando com webservice"))),
      mensagem_(new QLabel),
      barra_(new QProgressBar) {
    setWindowTitle(QStringLiteral("Fiscora - Progress"));
    setFixedSize(484, 45);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("background-color: #1f3f8f;"));
    titulo_->setStyleSheet(QStringLiteral("color: white; background-color: #1f3f8f;"));
    mensagem_->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    barra_->setTextVisible(false);
    barra_->setStyleSheet(QStringLiteral("background-color: white;"));

    auto* lugar = new QWidget;
    auto* pilha = new QStackedLayout(lugar);
    // Both children share one place, so hiding the bar leaves the status line showing there.
    pilha->setStackingMode(QStackedLayout::StackAll);
    pilha->addWidget(mensagem_);
    pilha->addWidget(barra_);
    barra_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->setSpacing(2);
    layout->addWidget(titulo_);
    layout->addWidget(lugar);
}

QString JanelaProgresso::titulo() const {
    return titulo_->text();
}
QString JanelaProgresso::mensagem() const {
    return mensagem_->text();
}
bool JanelaProgresso::barraVisivel() const {
    return !barra_->isHidden();
}

void JanelaProgresso::desenha() {
    titulo_->setText(qtexto(estado_.Titulo));
    mensagem_->setText(qtexto(estado_.Mensagem));
    barra_->setMaximum(estado_.Total);
    barra_->setValue(estado_.Progress);
    barra_->setVisible(estado_.barraVisivel);
}

void JanelaProgresso::exibe(int total, std::string_view texto, bool forcar) {
    if (!estado_.exibir(isShown_, total, texto, forcar)) return;
    desenha();
    // The window is centred on the main window's frame while that is visible, otherwise on the
    // screen's available area. With no screen the rect is invalid and the window stays where it
    // is.
    QRect area = janelaPrincipal_ != nullptr && janelaPrincipal_->isVisible()
                     ? janelaPrincipal_->frameGeometry()
                     : (screen() != nullptr ? screen()->availableGeometry() : QRect());
    if (area.isValid()) move(area.center() - rect().center());
    show();
    raise();
    // repaint paints at once instead of waiting for the event loop; processEvents then handles
    // what is queued.
    repaint();
    deixaRodar();
}

void JanelaProgresso::avanca() {
    if (!isVisible() || !estado_.avancar(isShown_)) return;
    raise();
    barra_->setValue(estado_.Progress);
    barra_->repaint();
    deixaRodar();
}

void JanelaProgresso::oculta() {
    if (!isVisible() || !estado_.ocultar(isShown_)) return;
    hide();
    // Redrawing after hiding brings the labels and bar in line with the state the hide left
    // behind.
    desenha();
}

void JanelaProgresso::deixaRodar() {
    QCoreApplication::processEvents();
}

void progressoEmJanela(ModuloDados& dm, QWidget* janelaPrincipal) {
    // The factory captures dm by reference, and each window keeps a reference to dm.isShown. Later
    // changes to that flag therefore reach windows already made.
    dm.novoProgresso = [&dm, janelaPrincipal] {
        return std::make_unique<JanelaProgresso>(dm.isShown, janelaPrincipal);
    };
}

}  // namespace fiscora
