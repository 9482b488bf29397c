/*
 * Sets one process-wide stop flag from SIGINT or SIGTERM; the handlers are installed on the first
 * call only, through a static initializer that runs once.
 */
#include "parada.h"

#include <csignal>

namespace fiscora::cons {
namespace {

std::atomic<bool> parar{false};

extern "C" void aoSinal(int) {
    parar.store(true);
}

}  // namespace

std::atomic<bool>& paradaPorSinal() {
    static const bool instalado = [] {
        std::signal(SIGINT, aoSinal);
        std::signal(SIGTERM, aoSinal);
        return true;
    }();
    (void)instalado;
    return parar;
}

}  // namespace fiscora::cons
