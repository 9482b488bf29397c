#pragma once
// What the importers and the folder run reach through the data module: the
// connection, the settings, the run modes, the user's prompt and the event
// log flag. Built by the front end from its ModuloDados.

#include <optional>
#include <string>

#include "core/configuracao.h"
#include "core/modos_execucao.h"
#include "core/prompt.h"
#include "db/conexao.h"
#include "db/valor.h"

namespace fiscora {

class LeituraAntecipada;

// The mail message a file came in, for mail imports (key of the snfetm row,
// and the sender and subject that duplicate-note log rows name).
struct MensagemOrigem {
    DataHora data;
    DataHora hora;
    std::int64_t sequencia = 0;
    std::string remetente;
    std::string assunto;
};

struct AmbienteIntake {
    Conexao& conexao;
    const Configuracao& config;
    const ModosExecucao& modos;
    Prompt& prompt;
    bool& isGerouLog;
    const MensagemOrigem* mensagem = nullptr;  // set only while importing mail
    // Set only while the folder run reads the folder's files ahead.
    LeituraAntecipada* leituraAntecipada = nullptr;
};

}  // namespace fiscora
