#include "trava_manifesto.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace fiscora {

std::unique_ptr<TravaManifesto> TravaManifesto::adquire(const std::filesystem::path& pasta) {
    const auto caminho = pasta / kArquivoTravaManifesto;
    const int fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(),
                                "Não foi possível abrir " + caminho.string());
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int erro = errno;
        ::close(fd);
        if (erro == EWOULDBLOCK) return nullptr;
        throw std::system_error(erro, std::generic_category(),
                                "Não foi possível travar " + caminho.string());
    }
    return std::unique_ptr<TravaManifesto>(new TravaManifesto(fd));
}

TravaManifesto::~TravaManifesto() {
    ::flock(descritor_, LOCK_UN);
    ::close(descritor_);
}

}  // namespace fiscora
