/*
 * Shows a fixed-size, frameless, always-on-top splash window centred on the primary screen's
 * available area. There are no child widgets: paintEvent draws everything. It paints a vertical
 * blue gradient, the program name, a subtitle and, in the lower right corner, the version text.
 */
#include "tela_abertura.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "core/versao.h"
#include "ui/comum/texto_qt.h"

namespace fiscora {

TelaAbertura::TelaAbertura(QWidget* pai)
    : QWidget(pai, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Fiscora - Splash Marvane"));
    setFixedSize(543, 358);
    // primaryScreen can return null, and the window is then left where Qt places it.
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        move(tela->availableGeometry().center() - rect().center());
    }
}

void TelaAbertura::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    QLinearGradient fundo(0, 0, 0, height());
    fundo.setColorAt(0, QColor(0x1f, 0x3f, 0x8f));
    fundo.setColorAt(1, QColor(0x0b, 0x1d, 0x4a));
    pintor.fillRect(rect(), fundo);
    pintor.setPen(Qt::white);
    QFont fonte = font();
    fonte.setPixelSize(56);
    fonte.setBold(true);
    pintor.setFont(fonte);
    // The title is drawn 40 px above the centre and the subtitle 60 px below it, so the two lines
    // do not overlap.
    pintor.drawText(rect().adjusted(0, -40, 0, -40), Qt::AlignCenter, QStringLiteral("Fiscora"));
    fonte.setPixelSize(16);
    fonte.setBold(false);
    pintor.setFont(fonte);
    pintor.drawText(rect().adjusted(0, 60, 0, 60), Qt::AlignCenter,
                    QStringLiteral("Gerenciador de XML"));
    pintor.drawText(rect().adjusted(12, 0, -12, -10), Qt::AlignRight | Qt::AlignBottom,
                    QStringLiteral("Versão ") + qtexto(versaoExe(true)));
}

}  // namespace fiscora
