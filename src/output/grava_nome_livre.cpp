#include "output/grava_nome_livre.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

#include "core/nome_numerado.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

std::string motivo(int erro) {
    return std::error_code(erro, std::generic_category()).message();
}

[[noreturn]] void falha(const fs::path& destino, int erro) {
    throw ErroGravacao(destino.string(), motivo(erro), erroQueSeRepete(erro));
}

// The bytes in a file of a name of its own beside the target, created with
// the mode the user's umask gives new files.
fs::path gravaProvisorio(const fs::path& destino, std::string_view bytes) {
    static std::atomic<unsigned> sequencia{0};
    const fs::path pasta = destino.parent_path();
    for (;;) {
        const fs::path provisorio =
            pasta / ("." + destino.filename().string() + ".parcial-" + std::to_string(::getpid()) +
                     "-" + std::to_string(sequencia++));
        const int fd = ::open(provisorio.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            falha(destino, errno);
        }
        std::size_t feito = 0;
        int erro = 0;
        while (feito < bytes.size() && erro == 0) {
            const ssize_t n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
            if (n < 0 && errno != EINTR) erro = errno;
            if (n > 0) feito += static_cast<std::size_t>(n);
        }
        // A full disk may show only when the data reaches it, at close.
        if (::close(fd) != 0 && erro == 0) erro = errno;
        if (erro != 0) {
            ::unlink(provisorio.c_str());
            falha(destino, erro);
        }
        return provisorio;
    }
}

// Links the finished file in under `alvo` unless that name is taken.
// Returns false when it is; throws for any other failure.
bool ocupaSeLivre(const fs::path& provisorio, const fs::path& alvo) {
    if (::renameat2(AT_FDCWD, provisorio.c_str(), AT_FDCWD, alvo.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) falha(alvo, errno);
    // A file system that cannot rename without replacing: a hard link
    // fails on a taken name just as well.
    if (::link(provisorio.c_str(), alvo.c_str()) == 0) {
        ::unlink(provisorio.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) falha(alvo, errno);
    // Nor hard links (FAT, some network shares): look, then rename.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(alvo, ec))) return false;
    if (::rename(provisorio.c_str(), alvo.c_str()) != 0) falha(alvo, errno);
    return true;
}

// Whether `alvo` is a plain file (not a link) holding exactly `bytes`: the
// same document exported again, which a second copy would only duplicate.
bool mesmoConteudo(const fs::path& alvo, std::string_view bytes) {
    std::error_code ec;
    const auto estado = fs::symlink_status(alvo, ec);
    if (ec || !fs::is_regular_file(estado) || fs::file_size(alvo, ec) != bytes.size() || ec) {
        return false;
    }
    std::ifstream entrada(alvo, std::ios::binary);
    std::string lido(bytes.size(), '\0');
    return entrada.read(lido.data(), static_cast<std::streamsize>(lido.size())) &&
           std::string_view(lido) == bytes;
}

constexpr unsigned kMaxNumerados = 100000;

}  // namespace

bool erroQueSeRepete(int erro) {
    switch (erro) {
        case ENOSPC:
        case EDQUOT:
        case EACCES:
        case EPERM:
        case EROFS:
            return true;
        default:
            return false;
    }
}

fs::path gravaComNomeLivre(const fs::path& destino, std::string_view bytes) {
    std::error_code ec;
    fs::create_directories(destino.parent_path(), ec);
    if (ec) throw ErroGravacao(destino.string(), ec.message(), erroQueSeRepete(ec.value()));
    const fs::path provisorio = gravaProvisorio(destino, bytes);
    try {
        for (unsigned n = 0; n <= kMaxNumerados; ++n) {
            const fs::path alvo =
                n == 0 ? destino : destino.parent_path() / nomeNumerado(destino.filename(), n);
            if (ocupaSeLivre(provisorio, alvo)) return alvo;
            if (mesmoConteudo(alvo, bytes)) {
                ::unlink(provisorio.c_str());
                return alvo;
            }
        }
    } catch (...) {
        ::unlink(provisorio.c_str());
        throw;
    }
    ::unlink(provisorio.c_str());
    throw ErroGravacao(destino.string(), "nenhum nome livre", false);
}

}  // namespace fiscora
