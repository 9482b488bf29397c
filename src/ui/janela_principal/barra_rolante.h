#pragma once
// The scrolling message line below the pages: the system messages move from
// right to left, one step every 35 ms, navy on a light blue band.

#include <QTimer>
#include <QWidget>

#include "core/catalogo_mensagens.h"

namespace fiscora {

class BarraRolante final : public QWidget, public BarraMensagens {
    Q_OBJECT
public:
    explicit BarraRolante(QWidget* pai = nullptr);

    void mostra(const std::string& linha) override;
    QString texto() const { return texto_; }
    bool rolando() const { return relogio_.isActive(); }

protected:
    void paintEvent(QPaintEvent* evento) override;
    QSize sizeHint() const override;

private:
    void passo();

    QString texto_;
    int deslocamento_ = 0;
    QTimer relogio_;
};

}  // namespace fiscora
