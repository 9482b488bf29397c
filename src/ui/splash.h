#pragma once
// The splash shown while the data module and the main window are made.

#include <QWidget>

namespace fiscora {

class TFrmSplash final : public QWidget {
    Q_OBJECT
public:
    explicit TFrmSplash(QWidget* pai = nullptr);

protected:
    void paintEvent(QPaintEvent* evento) override;
};

}  // namespace fiscora
