/*
 * Builds what the protocol, cancellation and correction-letter windows show from the XML stored
 * for a document, fetched through the db readers. Each function fills one VisaoDocumento: a notice
 * and nothing else when nothing is stored, otherwise the stored text and named fields read from
 * its parsed tree. A text that does not parse keeps its xml but gets no fields, since analisa
 * turns any parse exception into an empty result. Cancellation and correction letters stored as a
 * situation-consultation answer skip parsing and only set imprimeComoEvento.
 */
#include "manifesto/visoes_documento.h"

#include <exception>
#include <initializer_list>
#include <optional>

#include "db/arquivos_documento.h"
#include "fiscal/xml_seguro.h"

namespace fiscora {
namespace {

// The element the window reads: the first child of the root's `filho` when
// the root has one, else the root's first child.
NoXml elementoDe(const NoXml& raiz, std::string_view filho) {
    if (const NoXml envolto = raiz.filho(filho)) return envolto.primeiroFilho();
    return raiz.primeiroFilho();
}

void juntaCampos(std::vector<CampoVisao>& campos, const NoXml& elemento,
                 std::initializer_list<const char*> nomes) {
    // Fields are appended after those already present, in the order of `nomes`, so the callers'
    // sequence of calls is the order the window lists them.
    for (const char* nome : nomes) campos.push_back({nome, elemento.texto(nome)});
}

// Any std::exception from parsing becomes nullopt: a malformed stored text yields a view with its
// xml but an empty field list instead of an error.
std::optional<DocumentoXml> analisa(const std::string& xml) {
    try {
        return DocumentoXml::analisa(xml);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

VisaoDocumento visaoProtocolo(Conexao& conexao, Acervo documento, std::int64_t id) {
    const bool cte = documento == Acervo::CTe;
    VisaoDocumento visao;
    visao.titulo = "Fiscora - Protocolo";
    // The document's own XML only decides between the notice and the view; the fields come from
    // the protocol answer read next.
    const std::string arquivo = xmlDocumento(conexao, documento, id);
    if (arquivo.empty()) {
        visao.aviso = cte ? "Não há nenhum Protocolo para este CT-e."
                          : "Não há nenhum Protocolo para esta NF-e.";
        return visao;
    }
    visao.xml = respostaProtocolo(conexao, documento, id);
    // An answer of zero or one character returns the view with no fields and no notice.
    if (visao.xml.size() <= 1) return visao;
    if (const auto doc = analisa(visao.xml)) {
        const NoXml elemento = elementoDe(doc->raiz(), cte ? "protCTe" : "protNFe");
        juntaCampos(visao.campos, elemento, {"tpAmb", "verAplic"});
        // The key's element follows the kind, chCTe or chNFe. Three calls keep the order tpAmb,
        // verAplic, key, dhRecbto, nProt, digVal, cStat, xMotivo.
        juntaCampos(visao.campos, elemento, {cte ? "chCTe" : "chNFe"});
        juntaCampos(visao.campos, elemento, {"dhRecbto", "nProt", "digVal", "cStat", "xMotivo"});
    }
    return visao;
}

VisaoDocumento visaoCancelamento(Conexao& conexao, Acervo lado, std::int64_t idNota) {
    VisaoDocumento visao;
    visao.xml = xmlCancelamento(conexao, lado, idNota);
    if (visao.xml.empty()) {
        visao.aviso = "Não há nenhum Evento de Cancelamento para esta NFe.";
        return visao;
    }
    // Any text containing retConsSitNFe is not parsed: the view gets the flag but no title, page
    // or fields.
    if (visao.xml.find("retConsSitNFe") != std::string::npos) {
        visao.imprimeComoEvento = true;
        return visao;
    }
    visao.titulo = "Fiscora - Cancelamento";
    visao.pagina = "Dados do cancelamento";
    if (const auto doc = analisa(visao.xml)) {
        const NoXml raiz = doc->raiz();
        // The root may be the evento itself or an element that holds one; with neither, infEvento
        // is empty and the older layout below is read.
        const NoXml infEvento =
            raiz.nomeLocal() == "evento" ? raiz.filho("infEvento") : raiz.filho("evento/infEvento");
        if (infEvento) {
            // Cancellations are events since 2012: the same five facts sit in
            // the event (the note's protocol and the reason in detEvento).
            const NoXml det = infEvento.filho("detEvento");
            visao.campos = {{"tpAmb", infEvento.texto("tpAmb")},
                            {"xServ", det.texto("descEvento")},
                            {"chNFe", infEvento.texto("chNFe")},
                            {"nProt", det.texto("nProt")},
                            {"xJust", det.texto("xJust")}};
        } else {
            // Without an event the same five names are read from infCanc's first child, or the
            // root's first child when there is no infCanc.
            juntaCampos(visao.campos, elementoDe(raiz, "infCanc"),
                        {"tpAmb", "xServ", "chNFe", "nProt", "xJust"});
        }
    }
    return visao;
}

VisaoDocumento visaoCartaCorrecao(Conexao& conexao, Acervo lado, std::int64_t idNota) {
    VisaoDocumento visao;
    visao.xml = xmlCartaCorrecao(conexao, lado, idNota);
    if (visao.xml.empty()) {
        visao.aviso = "Não há nenhum Evento de Carta de Correção para esta NFe.";
        return visao;
    }
    if (visao.xml.find("retConsSitNFe") != std::string::npos) {
        visao.imprimeComoEvento = true;
        return visao;
    }
    visao.titulo = "Fiscora - Carta de correção";
    visao.pagina = "Dados da carta de correção";
    if (const auto doc = analisa(visao.xml)) {
        const NoXml raiz = doc->raiz();
        // Five fields from retEvento's first child, then xCorrecao from the event's detEvento, so
        // the correction text is always the sixth and last field.
        juntaCampos(visao.campos, elementoDe(raiz, "retEvento"),
                    {"tpAmb", "xEvento", "chNFe", "nProt", "xMotivo"});
        const NoXml evento =
            raiz.filho("evento") ? raiz.filho("evento").primeiroFilho() : raiz.primeiroFilho();
        juntaCampos(visao.campos, evento.filho("detEvento"), {"xCorrecao"});
    }
    return visao;
}

}  // namespace fiscora
