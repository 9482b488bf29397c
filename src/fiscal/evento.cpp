#include "evento.h"

namespace fiscora {
namespace {

// The event element (evento or eventoCTe) and, in a processed event, its
// registration (retEvento or retEventoCTe).
struct Achado {
    NoXml evento;
    NoXml registro;
};

Achado localiza(NoXml raiz) {
    const std::string nome = raiz.nomeLocal();
    if (nome == "evento" || nome == "eventoCTe") return {raiz, NoXml()};
    if (nome == "procEventoNFe") return {raiz.filho("evento"), raiz.filho("retEvento")};
    if (nome == "procEventoCTe") return {raiz.filho("eventoCTe"), raiz.filho("retEventoCTe")};
    if (nome == "envEvento" || nome == "envEventoCTe") {
        NoXml evento = raiz.filho("evento");
        if (!evento) evento = raiz.filho("eventoCTe");
        return {evento, NoXml()};
    }
    if (nome == "nfeDadosMsg" || nome == "cteDadosMsg") return localiza(raiz.primeiroFilho());
    return {};
}

}  // namespace

std::optional<EventoFiscal> leEvento(const DocumentoXml& documento) {
    const Achado achado = localiza(documento.raiz());
    const NoXml inf = achado.evento.filho("infEvento");
    if (!inf) return std::nullopt;
    EventoFiscal evento;
    evento.chCTe = inf.texto("chCTe");
    if (achado.evento.nomeLocal() != "eventoCTe" && evento.chCTe.empty()) {
        evento.chNFe = inf.texto("chNFe");
    }
    evento.tpEvento = inf.texto("tpEvento");
    evento.nSeqEvento = inf.texto("nSeqEvento");
    evento.dhEvento = leDataHoraDocumento(inf.texto("dhEvento"));
    const NoXml registro = achado.registro.filho("infEvento");
    evento.cStat = registro.texto("cStat");
    evento.nProt = registro.texto("nProt");
    if (evento.chNFe.empty() && evento.chCTe.empty()) return std::nullopt;
    return evento;
}

std::optional<EventoFiscal> leEvento(std::string_view bytes) {
    return leEvento(DocumentoXml::analisa(bytes));
}

}  // namespace fiscora
