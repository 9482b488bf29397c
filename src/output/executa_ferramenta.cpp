/*
 * Runs an external program with posix_spawn and passes its combined output back line by line.
 * executaFerramenta builds argv and an environment merged by ambienteDaChamada. It points the
 * child's stdin at /dev/null and both its stdout and stderr at one pipe. It then reads the pipe
 * until end of file, feeding Linhas, which cuts the bytes into lines for the caller's callback.
 * Only after the pipe closes does it reap the child and record the exit status in FimFerramenta.
 */
#include "output/executa_ferramenta.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

extern char** environ;

namespace fiscora {
namespace {

// This process's environment with the call's variables set over it.
std::vector<std::string> ambienteDaChamada(const ChamadaFerramenta& chamada) {
    // A map lets the call's variables replace inherited ones of the same name and leaves the list
    // sorted by name; inherited entries without '=' are dropped.
    std::map<std::string, std::string> valores;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string_view linha(*e);
        const auto igual = linha.find('=');
        if (igual == std::string_view::npos) continue;
        valores[std::string(linha.substr(0, igual))] = std::string(linha.substr(igual + 1));
    }
    for (const auto& [nome, valor] : chamada.ambiente) valores[nome] = valor;
    std::vector<std::string> lista;
    lista.reserve(valores.size());
    for (const auto& [nome, valor] : valores) lista.push_back(nome + "=" + valor);
    return lista;
}

class Linhas {
public:
    explicit Linhas(const std::function<void(std::string_view)>& destino) : destino_(destino) {}

    // Appends the chunk and delivers each complete line: 'ab\ncd' delivers 'ab' and keeps 'cd',
    // and a later 'e\n' delivers 'cde', so a line split across reads arrives whole.
    void recebe(const char* dados, std::size_t n) {
        pendente_.append(dados, n);
        std::size_t inicio = 0;
        for (auto fim = pendente_.find('\n'); fim != std::string::npos;
             fim = pendente_.find('\n', inicio)) {
            entrega(std::string_view(pendente_).substr(inicio, fim - inicio));
            inicio = fim + 1;
        }
        // Only the unterminated tail stays buffered.
        pendente_.erase(0, inicio);
    }

    void termina() {
        if (!pendente_.empty()) entrega(pendente_);
        pendente_.clear();
    }

private:
    void entrega(std::string_view linha) {
        std::string limpa(linha);
        // Every carriage return is removed, wherever it appears in the line.
        std::erase(limpa, '\r');
        if (destino_) destino_(limpa);
    }

    // A reference to the caller's callback, valid because Linhas lives only during one
    // executaFerramenta call; an empty callback drops every line.
    const std::function<void(std::string_view)>& destino_;
    std::string pendente_;
};

}  // namespace

// The first match wins; an absent name and an empty value both give an empty string.
std::string ChamadaFerramenta::valorAmbiente(std::string_view nome) const {
    for (const auto& [n, v] : ambiente) {
        if (n == nome) return v;
    }
    return {};
}

FimFerramenta executaFerramenta(const ChamadaFerramenta& chamada,
                                const std::function<void(std::string_view)>& aCadaLinha) {
    FimFerramenta fim;
    int tubo[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 actions below give it copies on
    // descriptors 1 and 2, which do not carry that flag.
    if (::pipe2(tubo, O_CLOEXEC) != 0) {
        fim.motivo = std::strerror(errno);
        return fim;
    }
    std::vector<std::string> textoArgs;
    textoArgs.push_back(chamada.programa.string());
    for (const auto& a : chamada.argumentos) textoArgs.push_back(a);
    std::vector<char*> argv;
    for (auto& a : textoArgs) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> textoAmbiente = ambienteDaChamada(chamada);
    std::vector<char*> envp;
    for (auto& e : textoAmbiente) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    // A tool that reads its input gets end of file at once instead of waiting.
    posix_spawn_file_actions_addopen(&acoes, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&acoes, tubo[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&acoes, tubo[1], STDERR_FILENO);
    pid_t pid = 0;
    // A path with a folder is run as given; a bare name is looked up in PATH by posix_spawnp.
    const bool comPasta = chamada.programa.has_parent_path();
    const int erro = comPasta
                         ? ::posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), envp.data())
                         : ::posix_spawnp(&pid, argv[0], &acoes, nullptr, argv.data(), envp.data());
    // The parent then closes its write end; without that, read() would never see end of file.
    posix_spawn_file_actions_destroy(&acoes);
    ::close(tubo[1]);
    if (erro != 0) {
        ::close(tubo[0]);
        fim.motivo = std::strerror(erro);
        return fim;
    }
    fim.iniciou = true;
    Linhas linhas(aCadaLinha);
    char bloco[4096];
    for (;;) {
        // Retries on EINTR, and stops at end of file or any other read error.
        const ssize_t n = ::read(tubo[0], bloco, sizeof bloco);
        if (n > 0) {
            linhas.recebe(bloco, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    linhas.termina();
    ::close(tubo[0]);
    int estado = 0;
    // Retried on EINTR; on any other error the result keeps iniciou true with status -1.
    while (::waitpid(pid, &estado, 0) < 0) {
        if (errno != EINTR) return fim;
    }
    // A normal exit gives its code, 0 to 255; death by a signal gives -1.
    fim.status = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    return fim;
}

}  // namespace fiscora
