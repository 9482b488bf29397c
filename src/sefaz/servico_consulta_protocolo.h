#pragma once
// The protocol consultation of one NF-e (consSitNFe 4.00) or CT-e (consSitCTe
// 4.00): the document's situation, its authorisation protocol and the events
// SEFAZ registered for it.

#include <string>
#include <string_view>
#include <vector>

#include "core/configuracao_sefaz.h"
#include "sefaz/cliente_soap.h"
#include "sefaz/enderecos_sefaz.h"

namespace fiscora {

// One event attached to the document (procEventoNFe / procEventoCTe).
struct EventoRegistrado {
    std::string tpEvento;
    std::string nSeqEvento;
    std::string cStat;  // of the event's retEvento (135, 136, ...)
    std::string xMotivo;
    std::string nProt;
    std::string dhRegEvento;
    std::string xml;  // the whole procEvento element
};

// The authorisation protocol (protNFe / protCTe).
struct ProtocoloAutorizacao {
    std::string nProt;
    std::string cStat;
    std::string xMotivo;
    std::string dhRecbto;
    std::string digVal;
    std::string xml;  // the whole prot element
};

struct ResultadoConsultaProtocolo {
    std::string cStat;  // of the consultation: 100, 101, 110, 217, 526, 656, ...
    std::string xMotivo;
    std::string nProt;  // of the authorisation, empty when none came
    ProtocoloAutorizacao protocolo;
    // NF-e cancelled before events existed: retCancNFe/infCanc's nProt;
    // empty otherwise.
    std::string nProtCancelamentoLegado;
    std::vector<EventoRegistrado> eventos;
    // The retConsSit element as a document of its own: what is stored and
    // shown later.
    std::string xmlRetorno;
    std::string endereco;  // where the request went
};

// Consults an NF-e at the authorizer its key names (its UF, or the SVC its
// tpEmis names; `ufReserva` when the key's UF code is not a state's).
// Throws ErroSoap (transport, schema, Fault, answer) or ErroEndereco.
ResultadoConsultaProtocolo consultaProtocoloNFe(const ClienteSoap& cliente,
                                                const ServicoSefaz& servico,
                                                const EnderecosSefaz& enderecos,
                                                std::string_view chave,
                                                std::string_view ufReserva = {});

ResultadoConsultaProtocolo consultaProtocoloCTe(const ClienteSoap& cliente,
                                                const ServicoSefaz& servico,
                                                const EnderecosSefaz& enderecos,
                                                std::string_view chave,
                                                std::string_view ufReserva = {});

// The request messages, exposed for the test server and for inspection.
std::string montaConsSitNFe(std::string_view chave, int ambiente);
std::string montaConsSitCTe(std::string_view chave, int ambiente);

// Reading an answer already received (the retConsSitNFe or retConsSitCTe
// element).
ResultadoConsultaProtocolo leRetornoConsulta(const NoXml& retorno);

}  // namespace fiscora
