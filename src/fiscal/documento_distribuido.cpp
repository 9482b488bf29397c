/*
 * Turns one distributed XML document into a note, an event or nothing, choosing by the root's
 * local name. Summaries are read tag by tag. Full notes and events go through leNFe and leEvento
 * and are then narrowed to the few fields kept. Every path trims surrounding whitespace from the
 * access key.
 */
#include "fiscal/documento_distribuido.h"

#include "fiscal/evento.h"
#include "fiscal/nfe.h"
#include "fiscal/xml_seguro.h"

namespace fiscora {
namespace {

std::string apara(std::string texto) {
    // Whitespace here means blanks, tabs and line breaks; an all-blank text becomes empty.
    const auto inicio = texto.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos) return {};
    const auto fim = texto.find_last_not_of(" \t\r\n");
    return texto.substr(inicio, fim - inicio + 1);
}

NotaDistribuida doResumo(const NoXml& res) {
    NotaDistribuida n;
    n.chave = apara(res.texto("chNFe"));
    n.cnpjEmitente = res.texto("CNPJ");
    // A summary from a CPF issuer has no CNPJ tag, so the CPF fills the same field.
    // cnpjDestinatario stays empty and completa stays false.
    if (n.cnpjEmitente.empty()) n.cnpjEmitente = res.texto("CPF");
    n.nomeEmitente = res.texto("xNome");
    n.ieEmitente = res.texto("IE");
    n.emissao = leDataHoraDocumento(res.texto("dhEmi"));
    n.tpNF = res.texto("tpNF");
    n.vNF = res.texto("vNF");
    n.situacao = situacaoDoResumo(res.texto("cSitNFe"));
    return n;
}

NotaDistribuida daNotaCompleta(const NFe& nfe) {
    NotaDistribuida n;
    n.chave = apara(nfe.chave);
    n.cnpjEmitente = nfe.emit.documento();
    n.nomeEmitente = nfe.emit.xNome;
    n.ieEmitente = nfe.emit.IE;
    n.cnpjDestinatario = nfe.dest.documento();
    n.emissao = nfe.emissao;
    n.tpNF = nfe.tpNF;
    n.vNF = nfe.vNF;
    // The protocol's cStat is mapped here; for example, 101 gives 3, cancelled.
    n.situacao = situacaoDoProtocolo(nfe.cStat);
    n.completa = true;
    return n;
}

}  // namespace

int situacaoDoResumo(std::string_view cSitNFe) {
    // The summary's codes pass through unchanged. Anything else, including an empty text, becomes
    // 9.
    if (cSitNFe == "1") return 1;
    if (cSitNFe == "2") return 2;
    if (cSitNFe == "3") return 3;
    return 9;
}

int situacaoDoProtocolo(std::string_view cStat) {
    // Any cStat not listed, including 100 or an empty one, counts as 1.
    if (cStat == "110") return 2;
    if (cStat == "101") return 3;
    if (cStat == "132") return 9;
    return 1;
}

DocumentoDistribuidoLido leDocumentoDistribuido(std::string_view xml) {
    const DocumentoXml documento = DocumentoXml::analisa(xml);
    const NoXml raiz = documento.raiz();
    const std::string nome = raiz.nomeLocal();
    if (nome == "resNFe") return doResumo(raiz);
    if (nome == "resEvento") {
        EventoDistribuido e;
        e.chave = apara(raiz.texto("chNFe"));
        e.tpEvento = raiz.texto("tpEvento");
        e.dhEvento = leDataHoraDocumento(raiz.texto("dhEvento"));
        return e;
    }
    if (nome == "nfeProc" || nome == "NFe") {
        const std::vector<NFe> notas = leNFe(documento);
        // Only the first note of the file is kept; a file with no note gives monostate.
        if (notas.empty()) return std::monostate{};
        return daNotaCompleta(notas.front());
    }
    if (nome == "procEventoNFe" || nome == "evento") {
        const std::optional<EventoFiscal> evento = leEvento(documento);
        // CT-e events, and files that leEvento does not recognise, give monostate.
        if (!evento || evento->deCTe()) return std::monostate{};
        EventoDistribuido e;
        e.chave = apara(evento->chNFe);
        e.tpEvento = evento->tpEvento;
        e.dhEvento = evento->dhEvento;
        return e;
    }
    return std::monostate{};
}

}  // namespace fiscora
