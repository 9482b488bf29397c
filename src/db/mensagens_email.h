#pragma once
// The store of the mail messages that delivered fiscal documents (snfetm):
// listed and deleted by period on the "Mensagens" page. Deleting a message
// never deletes a note: the entry notes that came in it only lose their
// reference to it.

#include <stdexcept>
#include <string>

#include "db/conexao.h"
#include "db/tipo_banco.h"
#include "db/valor.h"

namespace fiscora {

// Deleting the messages of a period failed and nothing was changed. The text
// is "Erro na exclusão da mensagem !", a line feed and the engine's error
// text on one line.
class ErroExclusaoMensagem : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ExclusaoMensagens {
    long long notasDesvinculadas = 0;
    long long mensagensExcluidas = 0;
};

// The message query of the "Mensagens" page for a period (bounds included;
// parameters :dt_inicial and :dt_final).
std::string sqlListaMensagens(TipoBanco tipo);
Resultado listaMensagens(Conexao& conexao, const DataHora& inicio, const DataHora& fim);

// The two statements of the deletion, run in this order: the entry notes of
// the period's messages are detached first, or their foreign key would stop
// the messages from going.
std::string sqlDesvinculaNotasDasMensagens();
std::string sqlExcluiMensagens();

// Detaches the entry notes and deletes the messages of the period in one
// transaction (started when none is active) and commits. CT-e rows keep their
// message columns. On failure rolls back and throws ErroExclusaoMensagem, so
// the notes keep their references.
ExclusaoMensagens excluiMensagens(Conexao& conexao, const DataHora& inicio, const DataHora& fim);

}  // namespace fiscora
