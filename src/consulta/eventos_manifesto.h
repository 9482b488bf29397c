#pragma once
// One manifest row and its event history, as the window of a note's
// manifestation events shows them: found by its identifier (the manifest
// grid) or by its access key (the note grids).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/conexao.h"

namespace fiscora {

struct EventoManifesto {
    std::string evento;                    // ID_EVENTO
    std::string protocolo;                 // NR_PROTOCOLO
    std::optional<DataHora> enviadoEm;     // DT_EVENTO
    std::optional<DataHora> registradoEm;  // DT_PROC
    std::string operacao;                  // TP_OPERACAO, the manifest code as text
    std::string status;                    // CD_STATUS
    std::string motivo;                    // DS_MOTIVO
};

struct NotaManifesto {
    std::int64_t idNota = 0;
    std::string destinatario;      // NR_CNPJD
    std::string nomeDestinatario;  // the recipient's entity name
    std::string numero;
    std::string serie;
    std::optional<DataHora> emissao;
    std::optional<DataHora> processamento;
    std::string valorTotal;  // exact decimal text
    std::string emitente;    // NR_CNPJE
    std::string razaoSocial;
    std::string chave;
    std::string operacao;                  // TP_OPERACAO as stored
    std::string situacaoNFe;               // ST_NFE
    std::string manifesto;                 // ST_MANIFESTO as stored
    std::vector<EventoManifesto> eventos;  // by event number
};

// Nothing when no manifest row has it. Throws ErroBanco.
std::optional<NotaManifesto> notaManifestoPorId(Conexao& conexao, std::int64_t idNota);
// The first row of the key (any recipient). Throws ErroBanco.
std::optional<NotaManifesto> notaManifestoPorChave(Conexao& conexao, const std::string& chave);

}  // namespace fiscora
