#include "core/arquivo_inteiro.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace fiscora {
namespace {

std::runtime_error erroDeArquivo(const std::string& acao, const std::filesystem::path& arquivo) {
    return std::runtime_error("Não foi possível " + acao + " o arquivo " + arquivo.string() + ": " +
                              std::strerror(errno));
}

// The file being replaced hands its owner, group and mode to the new one:
// a run as root must not leave the service user a file it cannot read. A
// process that may not give the file away keeps at least the group when it
// belongs to it, and the mode in any case.
void herdaDono(int fd, const struct stat& antigo) {
    if (::fchown(fd, antigo.st_uid, antigo.st_gid) != 0) {
        (void)::fchown(fd, static_cast<uid_t>(-1), antigo.st_gid);
    }
}

}  // namespace

void gravaArquivoInteiro(const std::filesystem::path& arquivo, std::string_view conteudo,
                         mode_t permissoes, bool duravel, mode_t vedadas) {
    std::string modelo =
        (arquivo.parent_path() / (arquivo.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(modelo.data());  // created 0600
    if (fd < 0) throw erroDeArquivo("criar o temporário para gravar", arquivo);
    const std::filesystem::path temporario = modelo;
    auto desiste = [&](const char* acao) {
        const auto erro = erroDeArquivo(acao, arquivo);
        ::close(fd);
        std::error_code ec;
        std::filesystem::remove(temporario, ec);
        throw erro;
    };
    std::size_t escrito = 0;
    while (escrito < conteudo.size()) {
        const ssize_t n = ::write(fd, conteudo.data() + escrito, conteudo.size() - escrito);
        if (n < 0) {
            if (errno == EINTR) continue;
            desiste("gravar");
        }
        escrito += static_cast<std::size_t>(n);
    }
    struct stat antigo {};
    const bool substitui = ::stat(arquivo.c_str(), &antigo) == 0 && S_ISREG(antigo.st_mode);
    if (substitui) herdaDono(fd, antigo);
    // After the owner: a change of owner clears the set-id bits.
    const mode_t modo = (substitui ? (antigo.st_mode & 07777) : permissoes) & ~vedadas;
    if (::fchmod(fd, modo) != 0 || (duravel && ::fsync(fd) != 0)) desiste("gravar");
    if (::close(fd) != 0) {
        const auto erro = erroDeArquivo("gravar", arquivo);
        std::error_code ec;
        std::filesystem::remove(temporario, ec);
        throw erro;
    }
    if (::rename(temporario.c_str(), arquivo.c_str()) != 0) {
        const auto erro = erroDeArquivo("substituir", arquivo);
        std::error_code ec;
        std::filesystem::remove(temporario, ec);
        throw erro;
    }
    if (!duravel) return;
    const std::string pasta = arquivo.has_parent_path() ? arquivo.parent_path().string() : ".";
    const int dfd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

void sincronizaPasta(const std::filesystem::path& pasta) {
    const int dfd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd < 0) throw erroDeArquivo("abrir a pasta de", pasta);
    const bool ok = ::syncfs(dfd) == 0 && ::fsync(dfd) == 0;
    ::close(dfd);
    if (!ok) throw erroDeArquivo("gravar no disco a pasta de", pasta);
}

}  // namespace fiscora
