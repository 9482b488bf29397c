#pragma once
// Sending one NF-e event (envEvento 1.00) to the event reception of the
// Ambiente Nacional, where the recipient-manifestation events go. The caller
// builds and signs the `evento` (evento_manifestacao.h does it for the
// manifestation); the lot around it is made here.

#include <string>
#include <string_view>

#include "core/configuracao_sefaz.h"
#include "sefaz/cliente_soap.h"
#include "sefaz/enderecos_sefaz.h"

namespace fiscora {

struct ResultadoEvento {
    // The lot: 128 when processed (each event's outcome is in its retEvento);
    // anything else is a refusal of the whole lot.
    std::string idLote;
    std::string cStatLote;
    std::string xMotivoLote;
    // The first retEvento; all empty when the answer has none.
    bool temRetEvento = false;
    std::string cStat;  // 135, 136, 573, 650, ...
    std::string xMotivo;
    std::string chNFe;
    std::string tpEvento;
    std::string nSeqEvento;
    std::string nProt;
    std::string dhRegEvento;
    std::string xmlRetEvento;  // the retEvento element
    std::string xmlRetorno;    // the retEnvEvento element
    std::string endereco;
};

// The lot of one signed event. Throws ErroSoap (Configuracao) for a lot
// number that is not 1 to 15 digits or an `evento` that is not one signed
// NF-e event element.
std::string montaEnvEvento(std::string_view eventoAssinado, std::string_view idLote);

// The official schema of the lot, chosen by the event type (the
// manifestation, cancellation and CC-e types have schemas of their own; the
// others the generic one).
std::string_view schemaEnvEvento(std::string_view tpEvento);

// Throws ErroSoap or ErroEndereco.
ResultadoEvento enviaEventoNFe(const ClienteSoap& cliente, const ServicoSefaz& servico,
                               const EnderecosSefaz& enderecos, std::string_view eventoAssinado,
                               std::string_view idLote);

// Reading an answer already received (the retEnvEvento element).
ResultadoEvento leRetornoEvento(const NoXml& retorno);

// What is kept of a registered event: procEventoNFe 1.00 with the event as
// sent and SEFAZ's retEvento.
std::string montaProcEventoNFe(std::string_view eventoAssinado, std::string_view xmlRetEvento);

}  // namespace fiscora
