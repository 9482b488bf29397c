/*
 * Wraps one signed NF-e evento in an envEvento 1.00 lot, picks the lot's schema from the event's
 * tpEvento, validates and sends it to the event reception address for the environment, and reads
 * the first retEvento of the answer. montaProcEventoNFe then joins the sent event with that
 * retEvento for storage. The event text is parsed only for checks and is never rewritten.
 */
#include "sefaz/servico_recepcao_evento.h"

#include "sefaz/campos_mensagem.h"
#include "sefaz/erro_soap.h"
#include "sefaz/validador_schema.h"

namespace fiscora {
namespace {

// The event's type, after checking that the text is one signed NF-e event.
std::string tipoDoEvento(std::string_view eventoAssinado) {
    try {
        const DocumentoXml documento = DocumentoXml::analisa(mensagemNua(eventoAssinado));
        const NoXml raiz = documento.raiz();
        // The root must be evento in the NF-e namespace. A prefix on the element does not matter,
        // since only its local name is compared.
        if (raiz.nomeLocal() != "evento" || raiz.espacoNomes() != kEspacoNFe) {
            throw ErroSoap(
                FalhaSoap::Configuracao,
                "O texto do evento não é um evento de NF-e (raiz " + raiz.nomeLocal() + ").");
        }
        if (!raiz.filho("Signature")) {
            throw ErroSoap(FalhaSoap::Configuracao, "O evento não está assinado.");
        }
        // An event without infEvento/tpEvento yields an empty text, which schemaEnvEvento maps to
        // the generic schema.
        return raiz.texto("infEvento/tpEvento");
    } catch (const ErroXml& e) {
        throw ErroSoap(FalhaSoap::Configuracao, std::string("Evento malformado: ") + e.what());
    }
}

}  // namespace

// The four manifestation types share one schema. Any other type, including an empty one, falls
// through to envEvento_v1.00.xsd.
std::string_view schemaEnvEvento(std::string_view tpEvento) {
    if (tpEvento == "210200" || tpEvento == "210210" || tpEvento == "210220" ||
        tpEvento == "210240") {
        return "envConfRecebto_v1.00.xsd";
    }
    if (tpEvento == "110111") return "envEventoCancNFe_v1.00.xsd";
    if (tpEvento == "110112") return "envEventoCancSubst_v1.00.xsd";
    if (tpEvento == "110110") return "envCCe_v1.00.xsd";
    return "envEvento_v1.00.xsd";
}

std::string montaEnvEvento(std::string_view eventoAssinado, std::string_view idLote) {
    if (!soDigitos(idLote, 1, 15)) {
        throw ErroSoap(FalhaSoap::Configuracao, "Número do lote de eventos inválido: \"" +
                                                    std::string(idLote.substr(0, 20)) + "\".");
    }
    // Called only for its checks; the returned type is discarded here.
    tipoDoEvento(eventoAssinado);
    std::string r = "<envEvento xmlns=\"";
    r += kEspacoNFe;
    r += "\" versao=\"1.00\"><idLote>";
    r += idLote;
    r += "</idLote>";
    // The signed bytes as they are: the signature covers them.
    r += mensagemNua(eventoAssinado);
    r += "</envEvento>";
    return r;
}

ResultadoEvento leRetornoEvento(const NoXml& retorno) {
    ResultadoEvento r;
    r.idLote = retorno.texto("idLote");
    r.cStatLote = retorno.texto("cStat");
    r.xMotivoLote = retorno.texto("xMotivo");
    // Only the first retEvento is read. temRetEvento tells an answer without one apart from one
    // whose fields are empty.
    if (const NoXml ret = retorno.filho("retEvento")) {
        const NoXml inf = ret.filho("infEvento");
        r.temRetEvento = true;
        r.cStat = inf.texto("cStat");
        r.xMotivo = inf.texto("xMotivo");
        r.chNFe = inf.texto("chNFe");
        r.tpEvento = inf.texto("tpEvento");
        r.nSeqEvento = inf.texto("nSeqEvento");
        r.nProt = inf.texto("nProt");
        r.dhRegEvento = inf.texto("dhRegEvento");
        r.xmlRetEvento = ret.xml();
    }
    r.xmlRetorno = retorno.xml();
    return r;
}

ResultadoEvento enviaEventoNFe(const ClienteSoap& cliente, const ServicoSefaz& servico,
                               const EnderecosSefaz& enderecos, std::string_view eventoAssinado,
                               std::string_view idLote) {
    const std::string mensagem = montaEnvEvento(eventoAssinado, idLote);
    const std::string endereco = enderecos.recepcaoEventoNFe(servico.ambiente);
    // The event is parsed a second time here to choose the schema, and validation happens before
    // the call.
    validaMensagemSchema(mensagem, servico.pastaSchemas,
                         schemaEnvEvento(tipoDoEvento(eventoAssinado)));
    const RetornoSoap retorno = cliente.chama(endereco, kOperacaoRecepcaoEventoNFe, mensagem);
    ResultadoEvento r = leRetornoEvento(retorno.retorno());
    r.endereco = endereco;
    return r;
}

// Nothing is checked here: both texts are concatenated as given, so callers must pass the event
// that was sent and its retEvento.
std::string montaProcEventoNFe(std::string_view eventoAssinado, std::string_view xmlRetEvento) {
    std::string r = "<procEventoNFe xmlns=\"";
    r += kEspacoNFe;
    r += "\" versao=\"1.00\">";
    r += mensagemNua(eventoAssinado);
    r += mensagemNua(xmlRetEvento);
    r += "</procEventoNFe>";
    return r;
}

}  // namespace fiscora
