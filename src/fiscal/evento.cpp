/*
 * Finds the first event in an event file and reads its key, type, sequence and date, plus the
 * registration result when the file is a processed event. localiza decides from the root's name
 * which element is the event and which is its registration, and it sets the form. leEvento then
 * reads infEvento from both nodes.
 */
#include "evento.h"

namespace fiscora {
namespace {

// The event element (evento or eventoCTe) and, in a processed event, its
// registration (retEvento or retEventoCTe).
struct Achado {
    NoXml evento;
    NoXml registro;
    FormaEvento forma = FormaEvento::Avulso;
};

Achado localiza(NoXml raiz) {
    const std::string nome = raiz.nomeLocal();
    // A bare event is the root itself and has no registration.
    if (nome == "evento" || nome == "eventoCTe") return {raiz, NoXml(), FormaEvento::Avulso};
    if (nome == "procEventoNFe") {
        return {raiz.filho("evento"), raiz.filho("retEvento"), FormaEvento::Processado};
    }
    if (nome == "procEventoCTe") {
        return {raiz.filho("eventoCTe"), raiz.filho("retEventoCTe"), FormaEvento::Processado};
    }
    if (nome == "envEvento" || nome == "envEventoCTe") {
        NoXml evento = raiz.filho("evento");
        if (!evento) evento = raiz.filho("eventoCTe");
        return {evento, NoXml(), FormaEvento::Pedido};
    }
    if (nome == "nfeDadosMsg" || nome == "cteDadosMsg") {
        // The body's first child is located one level down as a root would be, so an envEvento
        // inside nfeDadosMsg is found.
        Achado achado = localiza(raiz.primeiroFilho());
        // Whatever it wraps, a message body is what was sent, not a result.
        achado.registro = NoXml();
        achado.forma = FormaEvento::Pedido;
        return achado;
    }
    // Any other root yields a default Achado: empty nodes and Avulso.
    return {};
}

}  // namespace

std::optional<EventoFiscal> leEvento(const DocumentoXml& documento) {
    const Achado achado = localiza(documento.raiz());
    const NoXml inf = achado.evento.filho("infEvento");
    if (!inf) return std::nullopt;
    EventoFiscal evento;
    evento.chCTe = inf.texto("chCTe");
    // chNFe is read only outside an eventoCTe and only when chCTe is empty, so at most one of the
    // two keys is filled.
    if (achado.evento.nomeLocal() != "eventoCTe" && evento.chCTe.empty()) {
        evento.chNFe = inf.texto("chNFe");
    }
    evento.tpEvento = inf.texto("tpEvento");
    evento.nSeqEvento = inf.texto("nSeqEvento");
    evento.dhEvento = leDataHoraDocumento(inf.texto("dhEvento"));
    evento.forma = achado.forma;
    // Only Processado sets a registration node; the other forms pass an empty NoXml here.
    const NoXml registro = achado.registro.filho("infEvento");
    evento.cStat = registro.texto("cStat");
    evento.xMotivo = registro.texto("xMotivo");
    evento.nProt = registro.texto("nProt");
    // An event with neither key counts as no event at all.
    if (evento.chNFe.empty() && evento.chCTe.empty()) return std::nullopt;
    return evento;
}

std::optional<EventoFiscal> leEvento(std::string_view bytes) {
    return leEvento(DocumentoXml::analisa(bytes));
}

}  // namespace fiscora
