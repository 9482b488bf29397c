#pragma once
// One mailbox on a POP3 or IMAP server, by message number, as harvesting
// reads it: numbers follow the server's numbering at connect time, and a
// removal is only a mark until `expurga` (IMAP) or the end of the session
// (POP3), so numbers never shift during a run. A run that dies before then
// removes nothing. Every failure is an ErroCorreio without the password.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "mail/conexao_correio.h"

namespace fiscora {

// What the server says of one message before it is read.
struct SituacaoMensagem {
    bool lida = false;      // IMAP \Seen
    bool excluida = false;  // IMAP \Deleted: marked by a run that ended before its expunge
};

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
    // The flags of messages `inicio` to `total`, index 0 being `inicio`, in
    // one request (POP3 has none: every entry is false).
    std::vector<SituacaoMensagem> situacoes(std::size_t inicio, std::size_t total);
    // The header block, and the whole message, as the server holds them.
    // Reading never marks a message seen: that waits until what it delivered
    // is committed (`marcaLidas`).
    std::string cabecalho(std::size_t numero);
    std::string mensagem(std::size_t numero);
    // IMAP: sets the seen flag (POP3: nothing).
    void marcaLidas(const std::vector<std::size_t>& numeros);
    // IMAP: a copy into the folder `destino` (a path with "/" between names).
    void copia(const std::vector<std::size_t>& numeros, const std::string& destino);
    // Marks the messages for removal.
    void exclui(const std::vector<std::size_t>& numeros);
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
