#pragma once
// Reaching a mail server: the address, the login and how the line is
// secured, for POP3, IMAP and SMTP alike. TLS is 1.2 or later and the
// server's certificate is always checked (the system's trust store plus an
// optional CA file for private servers); there is no switch to turn that
// off. Error texts never carry the password.

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fiscora {

// Any failure of the mail layer: connecting, logging in, reading, sending.
class ErroCorreio : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ProtocoloCorreio { POP3, IMAP, SMTP };

enum class SegurancaCorreio {
    Nenhuma,
    Implicita,  // TLS from the first byte (the SSL key)
    Exigida,    // STARTTLS, and the session fails when the server lacks it (the TLS key)
};

struct ServidorCorreio {
    ProtocoloCorreio protocolo = ProtocoloCorreio::IMAP;
    std::string host;
    int porta = 0;  // 0: the protocol's own port for the chosen security
    std::string usuario;
    std::string senha;
    SegurancaCorreio seguranca = SegurancaCorreio::Nenhuma;
    bool autentica = true;  // SMTP only: log in before sending
    std::string arquivoCA;  // PEM file of extra trusted authorities; empty: the system's only
    std::chrono::seconds limite{100};  // a silent server fails the call after this long
};

// The security the SSL and TLS keys ask for: SSL wins when both are set.
SegurancaCorreio segurancaDasChaves(bool ssl, bool tls);

// `texto` with every occurrence of `senha` masked, for error texts built
// from a library's or a server's words.
std::string semSenha(std::string texto, std::string_view senha);

}  // namespace fiscora
