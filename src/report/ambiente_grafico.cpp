#include "ambiente_grafico.h"

#include <QGuiApplication>

namespace fiscora::relatorio {
namespace {

// QGuiApplication keeps references to argc and argv for its whole life.
int argc = 3;
char nome[] = "fiscora";
char opcao[] = "-platform";
char plataforma[] = "offscreen";
char* argv[] = {nome, opcao, plataforma, nullptr};

}  // namespace

AmbienteGrafico::AmbienteGrafico() {
    if (QCoreApplication::instance() == nullptr)
        aplicacao_ = std::make_unique<QGuiApplication>(argc, argv);
}

AmbienteGrafico::~AmbienteGrafico() = default;

}  // namespace fiscora::relatorio
