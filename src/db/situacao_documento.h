#pragma once
// What a consultation of SEFAZ reads of a document on file and writes back
// on it: the note's identity and its issuer's state, its status, SEFAZ's
// answer and the protocol number. Whether an answer is kept, and which
// status it stands for, the caller decides.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/acervo.h"
#include "db/conexao.h"

namespace fiscora {

// A note as a consultation needs it.
struct NotaAConsultar {
    std::int64_t id = 0;
    std::string chave;
    std::int64_t numero = 0;
    std::string serie;
    std::optional<DataHora> emissao;
    std::int64_t situacao = 0;  // ST_NFE
    std::string uf;             // the issuer's state, from its registration (snfete)
    std::string cnpj;           // the other party: recipient (Saida) or issuer (Entrada)
};

// The note `idNota` of one side (Entrada or Saida); nullopt without it.
// Throws ErroBanco.
std::optional<NotaAConsultar> notaAConsultar(Conexao& conexao, Acervo lado, std::int64_t idNota);

// The incoming notes emitted after `limite`. Throws ErroBanco.
std::vector<NotaAConsultar> notasEntradaEmitidasApos(Conexao& conexao,
                                                     std::chrono::year_month_day limite);

// SEFAZ's answer as stored on a document; empty texts are stored as NULL.
struct ProtocoloGravado {
    std::string resposta;   // DS_PROTOCOLO
    std::int64_t situacao;  // ST_NFE / ST_CTE
    std::string numero;     // NR_PROTOCOLO
};

// Inside the caller's unit of work; each throws ErroBanco.
void gravaProtocoloNotaSaida(Conexao& conexao, std::int64_t idNota, const ProtocoloGravado& p);
// Without a protocol number only the status is written.
void gravaProtocoloNotaEntrada(Conexao& conexao, std::int64_t idNota, const ProtocoloGravado& p);
void gravaProtocoloCTe(Conexao& conexao, std::int64_t idCT, const ProtocoloGravado& p);

// SEFAZ cancelled the incoming note: ST_NFE 101 on it and 3 on the manifest
// rows of its key, in one unit of work. Throws ErroBanco, nothing changed.
void marcaNotaEntradaCancelada(Conexao& conexao, std::int64_t idNota, std::string_view chave);

}  // namespace fiscora
