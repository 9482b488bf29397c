#pragma once
// The splash ("TFrmSplash") shown while the data module and the main window are made.

#include <QWidget>

namespace fiscora {

class TelaAbertura final : public QWidget {
    Q_OBJECT
public:
    explicit TelaAbertura(QWidget* pai = nullptr);

protected:
    void paintEvent(QPaintEvent* evento) override;
};

}  // namespace fiscora
