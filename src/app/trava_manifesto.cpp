#include "trava_manifesto.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <system_error>

#include "core/prompt.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// The lock files this process holds, so that a front end that already holds
// the lock (the manifest task) does not refuse itself.
std::mutex& mutexDetidas() {
    static std::mutex m;
    return m;
}
std::set<fs::path>& detidas() {
    static std::set<fs::path> s;
    return s;
}

fs::path normalizado(const fs::path& caminho) {
    std::error_code ec;
    const fs::path c = fs::weakly_canonical(caminho, ec);
    return ec ? caminho.lexically_normal() : c;
}

}  // namespace

std::unique_ptr<TravaManifesto> TravaManifesto::adquire(const fs::path& pasta,
                                                        std::string_view dono) {
    const auto caminho = pasta / kArquivoTravaManifesto;
    // Open to the installation's group (as far as the umask allows): the
    // service user's cycle and the people at the desktop share this lock.
    // Whoever may only read the file still takes the lock; it just cannot
    // sign it.
    int fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
    bool assina = fd >= 0;
    if (fd < 0 && errno == EACCES) fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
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
    // Who holds it is a courtesy to the one refused; failing to say so does
    // not make the lock any less held.
    std::string texto = dono.empty() ? std::string("outro programa") : std::string(dono);
    texto += " (processo " + std::to_string(::getpid()) + ")\n";
    if (assina && ::ftruncate(fd, 0) == 0) {
        const ssize_t escrito = ::pwrite(fd, texto.data(), texto.size(), 0);
        (void)escrito;
    }
    fs::path chave = normalizado(caminho);
    {
        const std::lock_guard trava(mutexDetidas());
        detidas().insert(chave);
    }
    return std::unique_ptr<TravaManifesto>(new TravaManifesto(fd, std::move(chave)));
}

std::string TravaManifesto::dono(const fs::path& pasta) {
    std::ifstream in(pasta / kArquivoTravaManifesto, std::ios::binary);
    std::string texto{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r')) texto.pop_back();
    if (texto.size() > 200) texto.resize(200);
    return texto;
}

bool TravaManifesto::detidaPorEsteProcesso(const fs::path& pasta) {
    const fs::path chave = normalizado(pasta / kArquivoTravaManifesto);
    const std::lock_guard trava(mutexDetidas());
    return detidas().contains(chave);
}

TravaManifesto::~TravaManifesto() {
    {
        const std::lock_guard trava(mutexDetidas());
        detidas().erase(caminho_);
    }
    ::flock(descritor_, LOCK_UN);
    ::close(descritor_);
}

std::string mensagemTravaOcupada(const fs::path& pasta) {
    const std::string quem = TravaManifesto::dono(pasta);
    return "A consulta de notas destinadas desta instalação já está em execução" +
           (quem.empty() ? std::string(" em outro processo") : " por " + quem) +
           "; tente novamente quando terminar.";
}

std::optional<std::unique_ptr<TravaManifesto>> travaParaComando(const fs::path& pastaPrograma,
                                                                std::string_view dono,
                                                                Prompt& prompt) {
    if (TravaManifesto::detidaPorEsteProcesso(pastaPrograma)) {
        return std::unique_ptr<TravaManifesto>{};
    }
    std::unique_ptr<TravaManifesto> trava;
    try {
        trava = TravaManifesto::adquire(pastaPrograma, dono);
    } catch (const std::exception& e) {
        prompt.erro(e.what());
        return std::nullopt;
    }
    if (!trava) {
        prompt.erro(mensagemTravaOcupada(pastaPrograma));
        return std::nullopt;
    }
    return trava;
}

}  // namespace fiscora
