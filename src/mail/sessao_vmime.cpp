/*
 * Builds VMime mail services from a ServidorCorreio: a store for POP3 and IMAP, a transport for
 * SMTP. criaServico sets the TLS priorities, URL scheme, port, credentials and SASL options. It
 * also installs a GnuTLS certificate verifier and a factory of time-out handlers that give up once
 * the configured limit has passed. conecta connects the service; when VMime reports a socket
 * failure or a time-out, it probes the server with a plain TCP connect so the system's reason can
 * replace VMime's message. textoFalha turns any exception into one line of text, passed through
 * semSenha with the server's password.
 */
#include "mail/sessao_vmime.h"

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace fiscora::correio {
namespace {

// GnuTLS's own verification, because VMime's default verifier only knows
// the authorities it is handed one by one and cannot read the system store.
class VerificadorServidor final : public vmime::security::cert::certificateVerifier {
public:
    explicit VerificadorServidor(std::string arquivoCA) : arquivoCA_(std::move(arquivoCA)) {}

    // Builds a trust list from the system store plus the optional PEM file, imports each
    // certificate of the chain from DER, and verifies the chain against the host name and the TLS
    // server key purpose. Every refusal leaves through recusa as a certificateException.
    void verify(vmime::shared_ptr<vmime::security::cert::certificateChain> cadeia,
                const vmime::string& host) override {
        gnutls_x509_trust_list_t lista = nullptr;
        if (gnutls_x509_trust_list_init(&lista, 0) < 0) recusa("lista de confiança indisponível");
        // The unique_ptr deinitialises the list on every throw path below; the flag 1 also
        // releases the authorities added to it.
        std::unique_ptr<gnutls_x509_trust_list_st, void (*)(gnutls_x509_trust_list_t)> donoLista(
            lista, [](gnutls_x509_trust_list_t l) { gnutls_x509_trust_list_deinit(l, 1); });
        // Its result is not checked: if the system store cannot be read, only the configured
        // file's authorities remain.
        gnutls_x509_trust_list_add_system_trust(lista, 0, 0);
        if (!arquivoCA_.empty()) {
            // A configured file that is missing, or that adds no certificate (a return of 0),
            // refuses the connection instead of quietly falling back to the system store.
            if (!std::filesystem::exists(arquivoCA_) ||
                gnutls_x509_trust_list_add_trust_file(lista, arquivoCA_.c_str(), nullptr,
                                                      GNUTLS_X509_FMT_PEM, 0, 0) <= 0) {
                recusa("arquivo de autoridades (CA) ilegível: " + arquivoCA_);
            }
        }

        // The vector owns every initialised certificate, and libera must run on each exit after
        // the first init. It runs on an import failure and after verification; the empty case
        // needs nothing.
        std::vector<gnutls_x509_crt_t> certificados;
        auto libera = [&certificados] {
            for (auto c : certificados) gnutls_x509_crt_deinit(c);
        };
        for (std::size_t i = 0; cadeia && i < cadeia->getCount(); ++i) {
            const vmime::byteArray der = cadeia->getAt(i)->getEncoded();
            gnutls_x509_crt_t crt = nullptr;
            gnutls_x509_crt_init(&crt);
            // The certificate is pushed before the import, so that a failed import is released by
            // libera as well.
            certificados.push_back(crt);
            gnutls_datum_t dado{const_cast<unsigned char*>(der.data()),
                                static_cast<unsigned>(der.size())};
            if (gnutls_x509_crt_import(crt, &dado, GNUTLS_X509_FMT_DER) < 0) {
                libera();
                recusa("certificado do servidor ilegível");
            }
        }
        if (certificados.empty()) recusa("o servidor não apresentou certificado");

        // Two typed checks, the DNS host name and the TLS server purpose, so both must be passed
        // to the call as a count of 2. host stays alive through the call because it is the
        // caller's reference.
        gnutls_typed_vdata_st dados[2] = {};
        dados[0].type = GNUTLS_DT_DNS_HOSTNAME;
        dados[0].data = reinterpret_cast<unsigned char*>(const_cast<char*>(host.c_str()));
        dados[1].type = GNUTLS_DT_KEY_PURPOSE_OID;
        dados[1].data =
            reinterpret_cast<unsigned char*>(const_cast<char*>(GNUTLS_KP_TLS_WWW_SERVER));
        unsigned situacao = 0;
        // A negative r means the verification itself could not run. A non-zero situacao means it
        // ran and found faults in the chain.
        const int r = gnutls_x509_trust_list_verify_crt2(lista, certificados.data(),
                                                         static_cast<unsigned>(certificados.size()),
                                                         dados, 2, 0, &situacao, nullptr);
        libera();
        if (r < 0) recusa(gnutls_strerror(r));
        if (situacao != 0) {
            gnutls_datum_t texto{};
            std::string motivo = "certificado do servidor recusado";
            // The readable status is appended only when GnuTLS could print it; otherwise the
            // generic reason is thrown alone.
            if (gnutls_certificate_verification_status_print(situacao, GNUTLS_CRT_X509, &texto,
                                                             0) == 0) {
                motivo += ": " + std::string(reinterpret_cast<char*>(texto.data), texto.size);
                gnutls_free(texto.data);
            }
            recusa(motivo);
        }
    }

private:
    [[noreturn]] static void recusa(const std::string& motivo) {
        throw vmime::security::cert::certificateException(motivo);
    }

    std::string arquivoCA_;
};

class LimiteTempo final : public vmime::net::timeoutHandler {
public:
    // The clock starts at construction, so a handler measures from its creation until the first
    // reset.
    explicit LimiteTempo(std::chrono::seconds limite) : limite_(limite) { resetTimeOut(); }
    // Measured on steady_clock, so changes to the wall clock neither shorten nor stretch the
    // limit.
    bool isTimeOut() override { return std::chrono::steady_clock::now() - inicio_ >= limite_; }
    void resetTimeOut() override { inicio_ = std::chrono::steady_clock::now(); }
    bool handleTimeOut() override { return false; }  // give up: the caller reports it

private:
    std::chrono::seconds limite_;
    std::chrono::steady_clock::time_point inicio_;
};

class FabricaLimite final : public vmime::net::timeoutHandlerFactory {
public:
    explicit FabricaLimite(std::chrono::seconds limite) : limite_(limite) {}
    // Each create gets a fresh handler with the same limit and its own start time.
    vmime::shared_ptr<vmime::net::timeoutHandler> create() override {
        return vmime::make_shared<LimiteTempo>(limite_);
    }

private:
    std::chrono::seconds limite_;
};

// VMime's SASL authenticator tries every mechanism the server offers, one
// after another, each refusal paid with the server's failure delay; the
// suggested one is enough.
class AutenticadorUnico final : public vmime::security::sasl::defaultSASLAuthenticator {
public:
    // Returns at most one mechanism: the suggested one, else the first one offered, else none.
    const std::vector<vmime::shared_ptr<vmime::security::sasl::SASLMechanism>>
    getAcceptableMechanisms(
        const std::vector<vmime::shared_ptr<vmime::security::sasl::SASLMechanism>>& disponiveis,
        vmime::shared_ptr<vmime::security::sasl::SASLMechanism> sugerido) const override {
        if (sugerido) return {sugerido};
        if (disponiveis.empty()) return {};
        return {disponiveis.front()};
    }
};

// Well-known ports, with implicit TLS or without it; 0 only for a value outside the enum.
int portaPadrao(ProtocoloCorreio protocolo, bool implicita) {
    switch (protocolo) {
        case ProtocoloCorreio::POP3:
            return implicita ? 995 : 110;
        case ProtocoloCorreio::IMAP:
            return implicita ? 993 : 143;
        case ProtocoloCorreio::SMTP:
            return implicita ? 465 : 25;
    }
    return 0;
}

// Why a TCP connection to the server cannot be made, in the system's words;
// empty when it can. Only asked after VMime failed to connect.
std::string motivoSemConexao(const ServidorCorreio& servidor) {
    // Resolved as VMime would: an IMAP server with porta 0 and Implicita security is probed on
    // 993.
    const int porta =
        servidor.porta > 0
            ? servidor.porta
            : portaPadrao(servidor.protocolo, servidor.seguranca == SegurancaCorreio::Implicita);
    // ai_family is left at zero, so both IPv4 and IPv6 addresses are returned and tried.
    addrinfo dicas{};
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo* enderecos = nullptr;
    if (const int r =
            ::getaddrinfo(servidor.host.c_str(), std::to_string(porta).c_str(), &dicas, &enderecos);
        r != 0) {
        return ::gai_strerror(r);
    }
    std::string motivo;
    for (addrinfo* a = enderecos; a != nullptr; a = a->ai_next) {
        // Non-blocking, so the wait for each address is bounded by servidor.limite through poll.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        int erro = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            erro = errno;
            if (erro == EINPROGRESS) {
                pollfd p{fd, POLLOUT, 0};
                // The limit is converted to milliseconds for poll; 30 seconds, for example,
                // becomes 30000.
                const auto espera = std::chrono::milliseconds(servidor.limite).count();
                // A return of 1 means the socket became writable, so the connect finished and
                // SO_ERROR holds its outcome (0 on success). A poll that returned 0 or -1 counts
                // as a time-out.
                if (::poll(&p, 1, static_cast<int>(espera)) == 1) {
                    socklen_t tamanho = sizeof erro;
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &tamanho);
                } else {
                    erro = ETIMEDOUT;
                }
            }
        }
        ::close(fd);
        // One reachable address is enough: the reason is cleared and the loop stops. Otherwise the
        // last address's error is kept. With a refused first address and a reachable second one,
        // the result is empty.
        if (erro == 0) {
            motivo.clear();
            break;
        }
        motivo = std::strerror(erro);
    }
    ::freeaddrinfo(enderecos);
    // Also empty when socket() failed for every address, since no error was ever recorded.
    return motivo;
}

// Throws the system's reason when no TCP connection can be made.
void semConexao(const ServidorCorreio& servidor) {
    // An empty reason means TCP works, so the caller rethrows VMime's own exception unchanged.
    if (const std::string motivo = motivoSemConexao(servidor); !motivo.empty()) {
        throw ErroCorreio("Falha na conexão com " + servidor.host + ": " + motivo);
    }
}

const char* esquema(ProtocoloCorreio protocolo, bool implicita) {
    switch (protocolo) {
        case ProtocoloCorreio::POP3:
            return implicita ? "pop3s" : "pop3";
        case ProtocoloCorreio::IMAP:
            return implicita ? "imaps" : "imap";
        case ProtocoloCorreio::SMTP:
            return implicita ? "smtps" : "smtp";
    }
    // An enum value outside the three protocols falls back to IMAP.
    return "imap";
}

}  // namespace

vmime::shared_ptr<vmime::net::service> criaServico(const ServidorCorreio& servidor) {
    auto sessao = vmime::net::session::create();
    auto tls = vmime::make_shared<vmime::net::tls::TLSProperties>();
    // GnuTLS priorities: nothing older than TLS 1.2 is ever offered.
    tls->setCipherSuite("NORMAL:-VERS-SSL3.0:-VERS-TLS1.0:-VERS-TLS1.1");
    sessao->setTLSProperties(tls);

    const bool implicita = servidor.seguranca == SegurancaCorreio::Implicita;
    // The URL carries only the scheme and the host; the port goes in as a property below.
    const vmime::utility::url url(esquema(servidor.protocolo, implicita), servidor.host);
    vmime::shared_ptr<vmime::net::service> servico;
    const auto autenticador = vmime::make_shared<AutenticadorUnico>();
    if (servidor.protocolo == ProtocoloCorreio::SMTP) {
        servico = sessao->getTransport(url, autenticador);
    } else {
        servico = sessao->getStore(url, autenticador);
    }
    servico->setProperty("server.address", servidor.host);
    int porta = servidor.porta;
    // Only SMTP gets a default port here. POP3 and IMAP with porta 0 set no server.port and keep
    // VMime's default for the scheme.
    if (porta == 0 && servidor.protocolo == ProtocoloCorreio::SMTP) porta = implicita ? 465 : 25;
    if (porta > 0) servico->setProperty("server.port", porta);
    const bool exigida = servidor.seguranca == SegurancaCorreio::Exigida;
    // Exigida switches on STARTTLS and makes it mandatory; Implicita relies on the "s" scheme
    // instead; any other value uses neither.
    servico->setProperty("connection.tls", exigida);
    servico->setProperty("connection.tls.required", exigida);
    servico->setProperty("auth.username", servidor.usuario);
    servico->setProperty("auth.password", servidor.senha);
    if (servidor.protocolo == ProtocoloCorreio::SMTP) {
        servico->setProperty("options.need-authentication", servidor.autentica);
    }
    // One SASL mechanism (AutenticadorUnico) and no fallback to the
    // protocol's own login: a login refused is not tried again another way,
    // and the answer is reported as it came.
    servico->setProperty("options.sasl", true);
    servico->setProperty("options.sasl.fallback", false);
    // APOP is switched off, so POP3 has no login route other than the single SASL mechanism.
    if (servidor.protocolo == ProtocoloCorreio::POP3) servico->setProperty("options.apop", false);
    // The verifier and the factory keep their own copies of the CA path and the limit, so the
    // service does not depend on servidor after it returns.
    servico->setCertificateVerifier(vmime::make_shared<VerificadorServidor>(servidor.arquivoCA));
    servico->setTimeoutHandlerFactory(vmime::make_shared<FabricaLimite>(servidor.limite));
    return servico;
}

vmime::shared_ptr<vmime::net::service> conecta(const ServidorCorreio& servidor) {
    auto servico = criaServico(servidor);
    try {
        servico->connect();
        return servico;
    } catch (const vmime::exceptions::socket_exception&) {
        // semConexao throws ErroCorreio, with the system's reason, when the probe fails; otherwise
        // throw rethrows VMime's exception.
        semConexao(servidor);
        throw;
    } catch (const vmime::exceptions::operation_timed_out&) {
        semConexao(servidor);
        throw;
    }
}

std::string textoFalha(const std::exception& e, const ServidorCorreio& servidor) {
    std::string texto = e.what();
    auto acrescenta = [&texto](const std::string& resposta) {
        if (!resposta.empty()) texto += ": " + resposta;
    };
    if (const auto* a = dynamic_cast<const vmime::exceptions::authentication_error*>(&e)) {
        acrescenta(a->response());
    } else if (const auto* c = dynamic_cast<const vmime::exceptions::command_error*>(&e)) {
        acrescenta(c->response());
    } else if (const auto* g =
                   dynamic_cast<const vmime::exceptions::connection_greeting_error*>(&e)) {
        acrescenta(g->response());
    }
    // VMime's nested cause is appended in parentheses unless its text already appears, so it is
    // never shown twice.
    if (const auto* v = dynamic_cast<const vmime::exception*>(&e); v && v->other()) {
        const std::string interno = v->other()->what();
        if (!interno.empty() && texto.find(interno) == std::string::npos)
            texto += " (" + interno + ")";
    }
    std::string linha;
    // CR and LF become spaces, so a server's multi-line reply fits on one line.
    for (char c : texto) linha += (c == '\r' || c == '\n') ? ' ' : c;
    // semSenha runs last, so it also sees the server's answer and the nested cause.
    return semSenha(linha, servidor.senha);
}

}  // namespace fiscora::correio
