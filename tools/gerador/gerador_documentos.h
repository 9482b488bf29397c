#pragma once
// Synthetic NF-e, CT-e and NF-e events, shaped by the official 4.00 / 1.00
// layouts, for tests, the demo and the benchmarks. The same seed and the same
// calls give the same bytes. Signatures are fake: a well-formed Signature
// block whose values check nothing.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "aleatorio.h"
#include "cadastro_ficticio.h"

namespace fiscora::gerador {

struct OpcoesNFe {
    int itens = 5;             // 1 to 990 det groups
    std::string cnpjEmitente;  // empty: drawn
    // A CNPJ (14 characters) or a CPF (11 digits); empty: a CNPJ is drawn, or
    // a CPF when destinatarioCpf is set.
    std::string destinatario;
    bool destinatarioCpf = false;
    std::uint32_t numero = 0;  // nNF; 0: the generator's next number
    int serie = 1;
    std::optional<std::chrono::year_month_day> emissao;  // empty: drawn
    std::string placa;          // transp/veicTransp/placa; empty: no vehicle
    char tipoOperacao = '1';    // tpNF: '0' entry, '1' exit
    bool alfanumerico = false;  // drawn CNPJs carry letters
};

struct OpcoesCTe {
    std::vector<std::string> chavesNFe;  // infDoc/infNFe/chave, in this order
    // toma3/toma: 0 sender, 1 dispatcher, 2 receiver, 3 recipient; 4 writes a
    // toma4 group with a party of its own.
    int tomador = 0;
    std::string cnpjEmitente;      // the carrier; empty: drawn
    std::string cnpjRemetente;     // empty: drawn
    std::string cnpjDestinatario;  // empty: drawn
    std::uint32_t numero = 0;      // nCT; 0: the generator's next number
    int serie = 1;
    std::optional<std::chrono::year_month_day> emissao;
    bool alfanumerico = false;
};

struct OpcoesEvento {
    std::string chaveNFe;      // 44 characters
    std::string protocoloNFe;  // nProt of the note; cancellations quote it. Empty: drawn
    std::optional<std::chrono::year_month_day> data;  // empty: in the key's month
    int sequencia = 1;                                // nSeqEvento
    std::string correcao;                             // xCorrecao of a CC-e; empty: a stock text
};

struct DocumentoGerado {
    std::string chave;      // 44 characters
    std::string protocolo;  // nProt of the authorisation or of the event
    std::string xml;        // UTF-8
};

class GeradorDocumentos {
public:
    explicit GeradorDocumentos(std::uint64_t semente);

    // From now on every party a document does not name is one of `quantas`
    // companies, each with the same name and address in every document, as
    // in a real store (a few thousand suppliers and customers over a
    // million notes); 0 goes back to a new party for each. The pool depends
    // on the seed alone, not on what was generated before.
    void defineParticipantes(std::size_t quantas, bool alfanumerico = false);
    std::size_t participantes() const { return participantes_.size(); }

    // nfeProc: NFe (fake signature) and protNFe with cStat 100.
    DocumentoGerado geraNFe(const OpcoesNFe& opcoes = {});
    // cteProc: CTe (fake signature) and protCTe with cStat 100.
    DocumentoGerado geraCTe(const OpcoesCTe& opcoes = {});
    // procEventoNFe of event 110111 with retEvento cStat 135.
    DocumentoGerado geraCancelamento(const OpcoesEvento& opcoes);
    // procEventoNFe of event 110110 (CC-e) with retEvento cStat 135.
    DocumentoGerado geraCartaCorrecao(const OpcoesEvento& opcoes);

private:
    std::uint32_t proximoNumero(std::uint32_t escolhido);
    std::chrono::year_month_day dataEmissao(const std::optional<std::chrono::year_month_day>&);
    // The company with `cnpj`; with none, one of the pool other than the
    // party `exceto` (a note's issuer is not its own recipient), or a new one.
    Parte empresa(std::string cnpj, bool alfanumerico, std::string_view ramo = {},
                  std::string_view exceto = {});

    std::uint64_t semente_;
    Aleatorio aleatorio_;
    std::uint32_t numero_;
    std::vector<Parte> participantes_;
};

}  // namespace fiscora::gerador
