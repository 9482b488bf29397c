#pragma once
// The row of one harvested mail message (snfetm): stored before its files
// are offered, so that the notes filed from it can point back to it, then
// marked as having delivered a note, or deleted when it delivered none.

#include <cstdint>
#include <optional>
#include <string>

#include "db/conexao.h"
#include "db/valor.h"

namespace fiscora {

struct MensagemRecebida {
    DataHora data;               // DT_MSG: the day (at 00:00)
    DataHora hora;               // HR_MSG: the time of day, whole seconds
    std::int64_t sequencia = 0;  // SQ_MSG: the message's number in its mailbox
    std::string remetente;       // the texts, already cut to their columns
    std::string destinatarios;
    std::string assunto;
    std::optional<DataHora> envio;  // the Date header
    std::string texto;              // DS_MSG
};

// Inserts the row in a unit of work of its own and commits. The key is the
// moment and the message number, so two mailboxes read within one second
// can meet on it: the row then takes the next free second (at most a
// minute on), which `mensagem` shows on return, rather than having its
// notes point at another mailbox's row. Throws ErroBanco when it cannot
// be stored.
void gravaMensagemRecebida(Conexao& conexao, MensagemRecebida& mensagem);

// TP_STATUS "N": at least one of its files was filed. Commits.
void marcaMensagemComNota(Conexao& conexao, const MensagemRecebida& mensagem);

// Deletes the row of a message that delivered nothing. Commits.
void excluiMensagemRecebida(Conexao& conexao, const MensagemRecebida& mensagem);

}  // namespace fiscora
