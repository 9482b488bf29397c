#include "parada_sinal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace fiscora {
namespace {

int tubo[2] = {-1, -1};
// The end the handler writes to. The handler may run on any thread of the
// process (the database client's included) while the window's thread closes
// the pipe: an atomic that is lock-free is the only shared state both may
// touch, and -1 keeps a late signal away from a descriptor already reused.
std::atomic<int> escrita{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void aoSinal(int) {
    // The interrupted code may be about to read errno; write() must not change it.
    const int errnoAnterior = errno;
    const int fd = escrita.load();
    if (fd >= 0) {
        const char byte = 1;
        // Nothing else is safe here; a full pipe means a stop is pending anyway.
        [[maybe_unused]] const auto n = ::write(fd, &byte, 1);
    }
    errno = errnoAnterior;
}

void instala(int sinal, void (*tratador)(int)) {
    struct sigaction acao {};
    acao.sa_handler = tratador;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    sigaction(sinal, &acao, nullptr);
}

}  // namespace

ParadaPorSinal::ParadaPorSinal(std::function<void()> aoParar, QObject* pai)
    : QObject(pai), aoParar_(std::move(aoParar)) {
    if (::pipe2(tubo, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notificador_ = new QSocketNotifier(tubo[0], QSocketNotifier::Read, this);
    connect(notificador_, &QSocketNotifier::activated, this, [this] {
        char lixo[16];
        while (::read(tubo[0], lixo, sizeof lixo) > 0) {
        }
        if (aoParar_) aoParar_();
    });
    escrita.store(tubo[1]);
    instala(SIGINT, aoSinal);
    instala(SIGTERM, aoSinal);
}

ParadaPorSinal::~ParadaPorSinal() {
    instala(SIGINT, SIG_DFL);
    instala(SIGTERM, SIG_DFL);
    escrita.store(-1);
    delete notificador_;
    notificador_ = nullptr;
    ::close(tubo[0]);
    ::close(tubo[1]);
    tubo[0] = tubo[1] = -1;
}

}  // namespace fiscora
