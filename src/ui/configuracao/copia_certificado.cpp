/*
 * Copies a certificate file into a folder without replacing anything there. The source is read
 * whole once, and numbered candidate names are then tried in order. Each candidate is created
 * exclusively with owner-only permissions. When a name is taken, the existing file is compared
 * byte for byte with the source, so importing the same file again returns the file already there.
 * Each failure is thrown as a runtime_error whose message names the folder.
 */
#include "copia_certificado.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// More names than this in use means something else is wrong with the folder.
constexpr int kNomesTentados = 100;

std::runtime_error falha(const fs::path& pasta, const std::string& motivo) {
    return std::runtime_error(
        "Não foi possível copiar o certificado para a pasta dos "
        "certificados (" +
        pasta.string() + "): " + motivo);
}

// Binary mode keeps the copy and the comparison byte-exact. The result is nullopt when the file
// cannot be opened or a read error occurs, and an empty string for an empty file.
std::optional<std::string> leTudo(const fs::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) return std::nullopt;
    std::string conteudo{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return conteudo;
}

// n = 1 gives the bare name, and n = 3 with "cert.pfx" gives "cert (3).pfx". A name without an
// extension gets the suffix at its end.
fs::path candidato(const fs::path& pasta, const fs::path& nome, int n) {
    if (n == 1) return pasta / nome;
    return pasta /
           (nome.stem().string() + " (" + std::to_string(n) + ")" + nome.extension().string());
}

bool mesmoConteudo(const fs::path& arquivo, const std::string& conteudo) {
    std::error_code ec;
    // symlink_status does not follow links, so a link or a folder under the candidate name never
    // counts as the same file. A status error also gives false.
    if (!fs::is_regular_file(fs::symlink_status(arquivo, ec))) return false;
    const auto existente = leTudo(arquivo);
    return existente && *existente == conteudo;
}

// Creates `destino` only when no file has that name (O_EXCL: never
// replaces, not even through a link) and owner-only from the start.
// False when the name is taken.
bool criaExclusivo(const fs::path& destino, const std::string& conteudo, const fs::path& pasta) {
    const int fd =
        ::open(destino.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        // EEXIST only means the name is taken, so the caller tries the next one. Any other open
        // error ends the whole copy.
        if (errno == EEXIST) return false;
        throw falha(pasta, std::strerror(errno));
    }
    // errno is saved before close and unlink can change it. The partly written file is then
    // removed, so no incomplete key file stays in the folder.
    auto desiste = [&] {
        const int erro = errno;
        ::close(fd);
        ::unlink(destino.c_str());
        throw falha(pasta, std::strerror(erro));
    };
    // The creation mode passes through the umask; this sets exactly 0600.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) desiste();
    std::size_t escrito = 0;
    while (escrito < conteudo.size()) {
        const ssize_t n = ::write(fd, conteudo.data() + escrito, conteudo.size() - escrito);
        if (n < 0) {
            // A write interrupted by a signal is retried. A short write loops on the bytes that
            // remain.
            if (errno == EINTR) continue;
            desiste();
        }
        escrito += static_cast<std::size_t>(n);
    }
    // The data is flushed to disk before success is reported. A failing close also removes the
    // file.
    if (::fsync(fd) != 0) desiste();
    if (::close(fd) != 0) {
        const int erro = errno;
        ::unlink(destino.c_str());
        throw falha(pasta, std::strerror(erro));
    }
    return true;
}

}  // namespace

CopiaCertificado copiaParaPastaCertificados(const fs::path& origem, const fs::path& pasta) {
    const auto conteudo = leTudo(origem);
    if (!conteudo) throw falha(pasta, "o arquivo " + origem.string() + " não pôde ser lido.");
    std::error_code ec;
    fs::create_directories(pasta, ec);
    if (ec) throw falha(pasta, ec.message());
    // Exclusive creation comes first, and a taken name is only read after creation refused it. A
    // name holding different content is skipped for the next number.
    for (int n = 1; n <= kNomesTentados; ++n) {
        const fs::path destino = candidato(pasta, origem.filename(), n);
        if (criaExclusivo(destino, *conteudo, pasta)) return {destino, false};
        if (mesmoConteudo(destino, *conteudo)) return {destino, true};
    }
    throw falha(pasta, "já há arquivos diferentes com o nome " + origem.filename().string() +
                           " e as suas variações numeradas.");
}

}  // namespace fiscora
