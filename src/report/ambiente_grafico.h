#pragma once
// Drawing needs a Qt Gui application (fonts, images). Programs without a
// window (FiscoraCons, the benchmark) hold one of these while they draw; it
// starts an off-screen application when none is running, so that no display
// is needed, and leaves an existing one (the desktop's) alone.

#include <memory>

class QGuiApplication;

namespace fiscora::relatorio {

class AmbienteGrafico {
public:
    AmbienteGrafico();
    ~AmbienteGrafico();
    AmbienteGrafico(const AmbienteGrafico&) = delete;
    AmbienteGrafico& operator=(const AmbienteGrafico&) = delete;

private:
    std::unique_ptr<QGuiApplication> aplicacao_;
};

}  // namespace fiscora::relatorio
