#pragma once
// The NF-e event documents: only the first event of a file is looked
// at, and only its access key and type are needed (the registration's
// protocol is read as well, for whoever wants it).

#include <optional>
#include <string>
#include <string_view>

#include "fiscal/documento_fiscal.h"
#include "fiscal/xml_seguro.h"

namespace fiscora {

// What kind of file the event came in.
enum class FormaEvento {
    Avulso,      // a bare evento / eventoCTe: the signed event alone
    Processado,  // procEventoNFe / procEventoCTe: the event with SEFAZ's result
    Pedido,      // envEvento / nfeDadosMsg: the request sent to SEFAZ
};

struct EventoFiscal {
    // NF-e events: infEvento/chNFe. Empty for a CT-e event, so that an
    // NF-e importer never finds a note for one.
    std::string chNFe;
    // CT-e events (eventoCTe, procEventoCTe): infEvento/chCTe. The NF-e event
    // importers do not take them; they are returned so that a caller can tell them apart.
    std::string chCTe;
    std::string tpEvento;  // "110111" cancellation, "110112", "110110" CC-e, "210200", ...
    std::string nSeqEvento;
    DataHoraDocumento dhEvento;
    FormaEvento forma = FormaEvento::Avulso;
    // The result of a procEventoNFe/procEventoCTe (retEvento/infEvento);
    // empty for a bare event or a request.
    std::string cStat;
    std::string xMotivo;
    std::string nProt;

    bool deCTe() const { return !chCTe.empty(); }

    bool operator==(const EventoFiscal&) const = default;
};

// The first event of a procEventoNFe, an evento, an envEvento (also inside
// the nfeDadosMsg of a request body), a procEventoCTe or an eventoCTe.
// nullopt for any other well-formed XML; ErroXml for a malformed or refused
// one.
std::optional<EventoFiscal> leEvento(std::string_view bytes);
std::optional<EventoFiscal> leEvento(const DocumentoXml& documento);

}  // namespace fiscora
