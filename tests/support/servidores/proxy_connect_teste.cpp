/*
 * Runs an HTTP CONNECT proxy on a loopback port the system picks. The constructor binds and starts
 * an accepting thread; aceita gives each connection its own thread running atende, which reads the
 * request head, checks Basic credentials when set, opens a tunnel only to loopback and then relays
 * bytes both ways. A pipe is the stop signal: every poll in these threads watches its read end,
 * and the destructor writes to it once and then joins all threads.
 */
#include "proxy_connect_teste.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace fiscora::teste {
namespace {

// Padded base64, e.g. "a:b" becomes "YTpi"; one or two trailing bytes end in "==" or "=".
std::string base64(std::string_view dados) {
    static constexpr char kAlfabeto[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string r;
    std::size_t i = 0;
    while (i + 2 < dados.size()) {
        const auto n = (static_cast<unsigned>(static_cast<unsigned char>(dados[i])) << 16U) |
                       (static_cast<unsigned>(static_cast<unsigned char>(dados[i + 1])) << 8U) |
                       static_cast<unsigned>(static_cast<unsigned char>(dados[i + 2]));
        r += kAlfabeto[(n >> 18U) & 63U];
        r += kAlfabeto[(n >> 12U) & 63U];
        r += kAlfabeto[(n >> 6U) & 63U];
        r += kAlfabeto[n & 63U];
        i += 3;
    }
    const std::size_t resto = dados.size() - i;
    if (resto > 0) {
        unsigned n = static_cast<unsigned>(static_cast<unsigned char>(dados[i])) << 16U;
        if (resto == 2) n |= static_cast<unsigned>(static_cast<unsigned char>(dados[i + 1])) << 8U;
        r += kAlfabeto[(n >> 18U) & 63U];
        r += kAlfabeto[(n >> 12U) & 63U];
        r += resto == 2 ? kAlfabeto[(n >> 6U) & 63U] : '=';
        r += '=';
    }
    return r;
}

std::string minusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Loops over partial sends; MSG_NOSIGNAL makes a closed peer return an error instead of raising
// SIGPIPE, and an error or a zero-byte send gives false.
bool enviaTudo(int fd, std::string_view dados) {
    while (!dados.empty()) {
        const ssize_t n = ::send(fd, dados.data(), dados.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        dados.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The value of a header of the request head, empty when absent.
std::string cabecalho(const std::string& cabeca, const std::string& nome) {
    // Searching lowercased text for "\r\n" plus the name makes the match case-insensitive and
    // keeps it off the request line and off names that merely end in `nome`; lowering keeps
    // lengths, so offsets apply to the original `cabeca`.
    const std::string baixa = minusculas(cabeca);
    const auto pos = baixa.find("\r\n" + minusculas(nome) + ":");
    if (pos == std::string::npos) return {};
    // Skips "\r\n", the name and ':' (three characters plus the name), then spaces; the head
    // always ends in "\r\n\r\n", so the value's end is found.
    auto inicio = pos + nome.size() + 3;
    while (inicio < cabeca.size() && cabeca[inicio] == ' ') ++inicio;
    return cabeca.substr(inicio, cabeca.find("\r\n", inicio) - inicio);
}

// Returns -1 when no socket could be made or nothing listens on the port.
int conectaLoopback(int porta) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    destino.sin_port = htons(static_cast<std::uint16_t>(porta));
    destino.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&destino), sizeof destino) != 0) {  // NOLINT
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

ProxyConnectTeste::ProxyConnectTeste(std::string usuario, std::string senha) {
    // An empty user means no credentials are checked; otherwise the exact expected header value is
    // built once here.
    if (!usuario.empty()) autorizacao_ = "Basic " + base64(usuario + ":" + senha);
    if (::pipe2(aviso_, O_CLOEXEC) != 0) throw std::runtime_error("proxy de teste: pipe");
    escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, read back by getsockname into porta_.
    endereco.sin_port = 0;
    socklen_t tamanho = sizeof endereco;
    if (escuta_ < 0 ||
        ::bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||  // NOLINT
        ::listen(escuta_, 16) != 0 ||
        ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) {  // NOLINT
        throw std::runtime_error("proxy de teste: socket");
    }
    porta_ = ntohs(endereco.sin_port);
    // The thread starts only after the socket listens and porta_ is set.
    aceitacao_ = std::thread([this] { aceita(); });
}

ProxyConnectTeste::~ProxyConnectTeste() {
    const char um = 1;
    (void)!::write(aviso_[1], &um, 1);
    // The acceptor is joined first so conexoes_ stops growing while the connection threads are
    // joined; the sockets close only after all threads are done with them.
    if (aceitacao_.joinable()) aceitacao_.join();
    for (auto& t : conexoes_) t.join();
    ::close(escuta_);
    ::close(aviso_[0]);
    ::close(aviso_[1]);
}

std::vector<std::string> ProxyConnectTeste::destinos() const {
    const std::lock_guard trava(mutex_);
    return destinos_;
}

void ProxyConnectTeste::aceita() {
    for (;;) {
        std::array<pollfd, 2> fds{{{escuta_, POLLIN, 0}, {aviso_[0], POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        // The stop signal is checked before new connections, so a pending connection is left
        // unaccepted once stopping.
        if ((fds[1].revents & POLLIN) != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int cliente = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
        if (cliente < 0) continue;
        conexoes_.emplace_back([this, cliente] {
            atende(cliente);
            ::close(cliente);
        });
    }
}

void ProxyConnectTeste::atende(int cliente) {
    // The request head, read up to its blank line.
    std::string cabeca;
    std::array<char, 4096> bloco{};
    while (cabeca.find("\r\n\r\n") == std::string::npos) {
        std::array<pollfd, 2> fds{{{cliente, POLLIN, 0}, {aviso_[0], POLLIN, 0}}};
        // Each wait for more of the head lasts at most 5 seconds; a timeout, the stop signal, a
        // closed connection or a head over 16384 bytes drops the client with no answer.
        if (::poll(fds.data(), fds.size(), 5000) <= 0 || (fds[1].revents & POLLIN) != 0) return;
        const ssize_t n = ::recv(cliente, bloco.data(), bloco.size(), 0);
        if (n <= 0) return;
        cabeca.append(bloco.data(), static_cast<std::size_t>(n));
        if (cabeca.size() > 16384) return;
    }
    const std::string linha = cabeca.substr(0, cabeca.find("\r\n"));
    if (linha.rfind("CONNECT ", 0) != 0) {
        enviaTudo(cliente, "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    const std::string destino = linha.substr(8, linha.find(' ', 8) - 8);
    if (!autorizacao_.empty() && cabecalho(cabeca, "Proxy-Authorization") != autorizacao_) {
        ++recusas_;
        enviaTudo(cliente,
                  "HTTP/1.1 407 Proxy Authentication Required\r\n"
                  "Proxy-Authenticate: Basic realm=\"teste\"\r\n"
                  "Content-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    // Only loopback: the proxy must not become a way out of the machine.
    const auto doisPontos = destino.rfind(':');
    const std::string host = destino.substr(0, doisPontos);
    int porta = 0;
    const std::string textoPorta = destino.substr(doisPontos + 1);
    std::from_chars(textoPorta.data(), textoPorta.data() + textoPorta.size(), porta);
    const int servidor = (host == "127.0.0.1" || host == "localhost") ? conectaLoopback(porta) : -1;
    if (servidor < 0) {
        enviaTudo(cliente, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    // tuneis_ and destinos_ count only tunnels that reached a server; destinos_ is guarded by the
    // mutex destinos() copies under.
    ++tuneis_;
    {
        const std::lock_guard trava(mutex_);
        destinos_.push_back(destino);
    }
    enviaTudo(cliente, "HTTP/1.1 200 Connection established\r\n\r\n");
    // Anything the client sent after the head goes on first.
    const std::string resto = cabeca.substr(cabeca.find("\r\n\r\n") + 4);
    if (!resto.empty()) enviaTudo(servidor, resto);
    for (;;) {
        std::array<pollfd, 3> fds{
            {{cliente, POLLIN, 0}, {servidor, POLLIN, 0}, {aviso_[0], POLLIN, 0}}};
        // The tunnel ends after 10 seconds without traffic or on the stop signal.
        if (::poll(fds.data(), fds.size(), 10000) <= 0 || (fds[2].revents & POLLIN) != 0) break;
        bool fim = false;
        for (int i = 0; i < 2; ++i) {
            // Hang-up and error count as readable so the recv below sees the end; either side
            // closing ends the tunnel for both.
            if ((fds[static_cast<std::size_t>(i)].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            const int de = i == 0 ? cliente : servidor;
            const int para = i == 0 ? servidor : cliente;
            const ssize_t n = ::recv(de, bloco.data(), bloco.size(), 0);
            if (n <= 0 ||
                !enviaTudo(para, std::string_view(bloco.data(), static_cast<std::size_t>(n)))) {
                fim = true;
            }
        }
        if (fim) break;
    }
    ::close(servidor);
}

}  // namespace fiscora::teste
