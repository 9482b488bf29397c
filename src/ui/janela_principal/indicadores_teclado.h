#pragma once
// The keyboard states of the status bar: "CAPS", "NUM", "SCRL" and
// "INS"/"OVR". Qt has no call that reads the lock keys, so the states are
// read from the window system's modifier mask that comes with every key
// event (X11 and Wayland both use the xkb mask: Lock for Caps Lock, Mod2 for
// Num Lock); until the first key the lock states are unknown and shown
// dimmed. Scroll Lock is in no mask: it follows its own key presses. Insert
// toggles the typing mode the label shows.

#include <QObject>
#include <QWidget>
#include <optional>

class QLabel;
class QKeyEvent;

namespace fiscora {

struct EstadoTeclado {
    std::optional<bool> caps;
    std::optional<bool> num;
    std::optional<bool> scroll;
    bool sobrescreve = false;  // "OVR" after Insert, "INS" otherwise
};

// The state after a key event, from the state before it. `mascara` is the
// event's native modifier mask; a press of a lock key turns its known state
// over, and any other key tells the lock states as they are.
EstadoTeclado estadoAposTecla(const EstadoTeclado& anterior, int tecla, bool pressionada,
                              unsigned mascara, bool mascaraValida);

class IndicadoresTeclado final : public QWidget {
    Q_OBJECT
public:
    // `mascaraValida`: whether the platform's key events carry the xkb mask
    // (by default: on the xcb and wayland platforms).
    explicit IndicadoresTeclado(QWidget* pai = nullptr,
                                std::optional<bool> mascaraValida = std::nullopt);
    ~IndicadoresTeclado() override;

    const EstadoTeclado& estado() const { return estado_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void mostra();

    EstadoTeclado estado_;
    bool mascaraValida_;
    QLabel* caps_;
    QLabel* num_;
    QLabel* scroll_;
    QLabel* insercao_;
};

}  // namespace fiscora
