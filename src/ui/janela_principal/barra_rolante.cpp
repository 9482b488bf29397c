/*
 * Draws a message that scrolls leftward across a coloured band. mostra sets the text and places it
 * at the right edge, the timer calls passo every 35 ms to move it one pixel to the left, and
 * paintEvent draws the text shifted by deslocamento_.
 */
#include "barra_rolante.h"

#include <QPainter>

#include "ui/comum/texto_qt.h"

namespace fiscora {

BarraRolante::BarraRolante(QWidget* pai) : QWidget(pai) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xd6, 0xe8, 0xfa));
    p.setColor(QPalette::WindowText, QColor(Qt::darkBlue));
    setPalette(p);
    relogio_.setInterval(35);
    connect(&relogio_, &QTimer::timeout, this, &BarraRolante::passo);
}

QSize BarraRolante::sizeHint() const {
    return {200, fontMetrics().height() + 6};
}

void BarraRolante::mostra(const std::string& linha) {
    texto_ = qtexto(linha);
    // Starting at width() puts the text just beyond the right edge; blank text stops the timer, so
    // nothing moves.
    deslocamento_ = width();
    if (texto_.trimmed().isEmpty()) {
        relogio_.stop();
    } else {
        relogio_.start();
    }
    update();
}

void BarraRolante::passo() {
    --deslocamento_;
    // Once the text has left on the left it comes back in on the right.
    if (deslocamento_ < -fontMetrics().horizontalAdvance(texto_)) deslocamento_ = width();
    update();
}

void BarraRolante::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    pintor.setPen(palette().color(QPalette::WindowText));
    // Moving the left edge by the offset, which may be negative, slides the drawing rectangle, and
    // the text is clipped to the widget.
    pintor.drawText(rect().adjusted(deslocamento_, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    texto_);
}

}  // namespace fiscora
