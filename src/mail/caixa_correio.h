#pragma once
// One mailbox on a POP3 or IMAP server, by message number, as harvesting
// reads it: numbers follow the server's numbering at connect time, and a
// removal is only a mark until `expurga` (IMAP) or the end of the session
// (POP3), so numbers never shift during a run. A run that dies before then
// removes nothing. Every failure is an ErroCorreio without the password.

#include <cstddef>
#include <memory>
#include <string>

#include "mail/conexao_correio.h"

namespace fiscora {

class CaixaCorreio {
public:
    // `pasta` is the IMAP folder to open ("" means INBOX); POP3 has one.
    CaixaCorreio(ServidorCorreio servidor, std::string pasta);
    ~CaixaCorreio();
    CaixaCorreio(const CaixaCorreio&) = delete;
    CaixaCorreio& operator=(const CaixaCorreio&) = delete;

    // Connects, logs in and opens the folder for reading and writing.
    void conecta();
    bool conectada() const;
    std::size_t total();
    // IMAP: whether the message carries the seen flag (POP3: never).
    bool lida(std::size_t numero);
    // The header block, and the whole message, as the server holds them.
    std::string cabecalho(std::size_t numero);
    std::string mensagem(std::size_t numero);
    // IMAP: a copy into the folder `destino` (a path with "/" between names).
    void copia(std::size_t numero, const std::string& destino);
    // Marks the message for removal.
    void exclui(std::size_t numero);
    // IMAP: removes the marked messages now. POP3: nothing (they go at the
    // end of the session).
    void expurga();
    // Ends the session; POP3 removes the marked messages then. Never throws.
    void desconecta() noexcept;

    const ServidorCorreio& servidor() const { return servidor_; }

private:
    struct Vmime;
    ServidorCorreio servidor_;
    std::string pasta_;
    std::unique_ptr<Vmime> vmime_;
};

}  // namespace fiscora
