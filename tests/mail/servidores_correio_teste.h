#pragma once
// The mail servers of one test program, started on first use on loopback and
// stopped at exit: Dovecot (IMAP and POP3, each plain/STARTTLS and implicit
// TLS) and an SMTP server (python3-aiosmtpd, STARTTLS and implicit TLS, with
// AUTH) that delivers into the maildirs Dovecot serves. TLS with the test
// PKI's server certificate; users from a passwd-file. Every test takes
// users of its own, so tests never see each other's mail.

#include <filesystem>
#include <string>

#include "core/configuracao.h"

namespace fiscora::teste {

struct ServidoresCorreio {
    std::filesystem::path pasta;
    int imap = 0, imaps = 0, pop3 = 0, pop3s = 0, smtp = 0, smtps = 0;
    std::string arquivoCA;  // the test CA that signed the servers' certificate

    // A new mailbox; its password is "senha-" + the name.
    std::string novoUsuario() const;
    static std::string senhaDe(const std::string& usuario) { return "senha-" + usuario; }
    // Puts a message (RFC 5322 bytes) into the user's INBOX, or its folder.
    void entrega(const std::string& usuario, const std::string& mensagem,
                 const std::string& pasta = "") const;
    // Messages in the user's INBOX or folder (new and cur), deleted ones
    // still waiting for an expunge included.
    int quantas(const std::string& usuario, const std::string& pasta = "") const;
    // The bytes of each message there, in file-name order.
    std::vector<std::string> mensagens(const std::string& usuario,
                                       const std::string& pasta = "") const;
    // A mailbox record for the user: IMAP over implicit TLS, say.
    CaixaEntrada caixa(const std::string& usuario, bool imap, bool ssl, bool tls) const;
};

const ServidoresCorreio& servidoresCorreio();

}  // namespace fiscora::teste
