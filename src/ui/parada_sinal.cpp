/*
 * Turns SIGINT and SIGTERM into a call of the stop callback on the Qt event loop. The handler only
 * writes one byte into a non-blocking pipe, and a socket notifier on the pipe's read end drains it
 * and calls the callback. Both pipe ends live in one file-level array, because the signal handler
 * can reach nothing else.
 */
#include "parada_sinal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace fiscora {
namespace {

// The read and write ends of the pipe. They stay -1 until the constructor opens them and go back
// to -1 in the destructor.
int tubo[2] = {-1, -1};

extern "C" void aoSinal(int) {
    const char byte = 1;
    // Nothing else is safe here; a full pipe means a stop is pending anyway.
    [[maybe_unused]] const auto n = ::write(tubo[1], &byte, 1);
}

}  // namespace

ParadaPorSinal::ParadaPorSinal(std::function<void()> aoParar, QObject* pai)
    : QObject(pai), aoParar_(std::move(aoParar)) {
    // If the pipe cannot be made, no notifier or handler is installed, and both signals keep their
    // previous action.
    if (::pipe2(tubo, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notificador_ = new QSocketNotifier(tubo[0], QSocketNotifier::Read, this);
    connect(notificador_, &QSocketNotifier::activated, this, [this] {
        char lixo[16];
        // The pipe is drained completely, so several signals that arrive together lead to one call
        // of the callback.
        while (::read(tubo[0], lixo, sizeof lixo) > 0) {
        }
        if (aoParar_) aoParar_();
    });
    struct sigaction acao {};
    acao.sa_handler = aoSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    sigaction(SIGINT, &acao, nullptr);
    sigaction(SIGTERM, &acao, nullptr);
}

ParadaPorSinal::~ParadaPorSinal() {
    // The default actions are restored before the pipe is closed, so a late signal never writes
    // into a closed descriptor.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    delete notificador_;
    notificador_ = nullptr;
    ::close(tubo[0]);
    ::close(tubo[1]);
    tubo[0] = tubo[1] = -1;
}

}  // namespace fiscora
