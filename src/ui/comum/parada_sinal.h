#pragma once
// SIGINT and SIGTERM end the desktop program in order, as closing its
// window does (a folder run stops at its next file first), instead of
// killing it in the middle of a database write. The handler only writes a
// byte to a pipe; the window's thread reads it and does the work.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace fiscora {

class ParadaPorSinal final : public QObject {
    Q_OBJECT
public:
    // `aoParar` runs on the thread that made this object, once per signal.
    explicit ParadaPorSinal(std::function<void()> aoParar, QObject* pai = nullptr);
    ~ParadaPorSinal() override;

private:
    std::function<void()> aoParar_;
    QSocketNotifier* notificador_ = nullptr;
};

}  // namespace fiscora
