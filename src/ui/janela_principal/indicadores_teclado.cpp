/*
 * Tracks the lock keys and the Insert mode from key events and shows them as four labels in the
 * status bar. The constructor installs the widget as an application-wide event filter. eventFilter
 * passes each non-repeated key press or release to estadoAposTecla, a pure function from the old
 * state to the new one, and mostra redraws the labels from the result. A lock state that is still
 * unknown is drawn dimmed, because pinta enables a label only for a known true.
 */
#include "indicadores_teclado.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace fiscora {
namespace {

// The xkb modifier bits of the lock keys.
constexpr unsigned kMascaraCaps = 0x02;  // Lock
constexpr unsigned kMascaraNum = 0x10;   // Mod2

QLabel* novoIndicador(const QString& nome, const QString& texto, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignCenter);
    // Each label is at least as wide as "SCRL" plus 12 pixels, so all four share one minimum width
    // and switching between INS and OVR does not shift the layout.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

void pinta(QLabel* rotulo, const std::optional<bool>& ligado) {
    // A label is disabled, and so drawn dimmed, both when its state is off and when it is unknown.
    rotulo->setEnabled(ligado.value_or(false));
}

}  // namespace

EstadoTeclado estadoAposTecla(const EstadoTeclado& anterior, int tecla, bool pressionada,
                              unsigned mascara, bool mascaraValida) {
    EstadoTeclado e = anterior;
    const bool teclaDeTrava = tecla == Qt::Key_CapsLock || tecla == Qt::Key_NumLock;
    // A lock key's own events carry the mask of before the change (and X11
    // clears Caps Lock only after its release), so only other keys tell.
    if (mascaraValida && !teclaDeTrava) {
        // Example: a mask of 0x12 sets both caps and num, while 0x10 sets num only.
        e.caps = (mascara & kMascaraCaps) != 0;
        e.num = (mascara & kMascaraNum) != 0;
    }
    if (pressionada) {
        // A lock whose state is still unknown stays unknown when its key is pressed, since there
        // is no known value to turn over.
        auto vira = [](std::optional<bool>& estado) {
            if (estado) estado = !*estado;
        };
        if (tecla == Qt::Key_CapsLock) vira(e.caps);
        if (tecla == Qt::Key_NumLock) vira(e.num);
        // Scroll Lock is in no mask, so its first press counts from off and later presses
        // alternate.
        if (tecla == Qt::Key_ScrollLock) e.scroll = !e.scroll.value_or(false);
        // Insert changes the mode on the press only; its release changes nothing.
        if (tecla == Qt::Key_Insert) e.sobrescreve = !e.sobrescreve;
    }
    return e;
}

IndicadoresTeclado::IndicadoresTeclado(QWidget* pai, std::optional<bool> mascaraValida)
    : QWidget(pai),
      mascaraValida_(mascaraValida.value_or(
          QGuiApplication::platformName() == QLatin1String("xcb") ||
          QGuiApplication::platformName().startsWith(QLatin1String("wayland")))),
      caps_(novoIndicador(QStringLiteral("lblCaps"), QStringLiteral("CAPS"), this)),
      num_(novoIndicador(QStringLiteral("lblNum"), QStringLiteral("NUM"), this)),
      scroll_(novoIndicador(QStringLiteral("lblScrl"), QStringLiteral("SCRL"), this)),
      insercao_(novoIndicador(QStringLiteral("lblIns"), QStringLiteral("INS"), this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (QLabel* l : {caps_, num_, scroll_, insercao_}) layout->addWidget(l);
    mostra();
    // Filtering the whole application sees keys wherever the focus is; the destructor removes the
    // filter so the application stops calling into this object.
    qApp->installEventFilter(this);
}

IndicadoresTeclado::~IndicadoresTeclado() {
    qApp->removeEventFilter(this);
}

bool IndicadoresTeclado::eventFilter(QObject* objeto, QEvent* evento) {
    const auto tipo = evento->type();
    // Every event reaches the application's filter once per receiver on its
    // way up; only the first delivery, to a widget's window, counts.
    if ((tipo == QEvent::KeyPress || tipo == QEvent::KeyRelease) && objeto->isWindowType()) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        // Auto-repeat is skipped, otherwise a held Insert or lock key would flip its state over
        // and over.
        if (!tecla->isAutoRepeat()) {
            estado_ = estadoAposTecla(estado_, tecla->key(), tipo == QEvent::KeyPress,
                                      tecla->nativeModifiers(), mascaraValida_);
            mostra();
        }
    }
    // The event is not consumed: the base filter's result is returned, so the key still reaches
    // its receiver.
    return QWidget::eventFilter(objeto, evento);
}

void IndicadoresTeclado::mostra() {
    pinta(caps_, estado_.caps);
    pinta(num_, estado_.num);
    pinta(scroll_, estado_.scroll);
    insercao_->setText(estado_.sobrescreve ? QStringLiteral("OVR") : QStringLiteral("INS"));
}

}  // namespace fiscora
