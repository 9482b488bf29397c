/*
 * Builds consSitNFe and consSitCTe 4.00 requests by text concatenation, validates them against
 * their schema, sends them through ClienteSoap and maps the retConsSit element into
 * ResultadoConsultaProtocolo. The NF-e and CT-e paths differ only in root, namespace, key field,
 * address lookup, operation and schema name. The shared reader accepts either document's elements
 * by trying the NF-e name first and the CT-e name second.
 */
#include "sefaz/servico_consulta_protocolo.h"

#include "sefaz/campos_mensagem.h"
#include "sefaz/validador_schema.h"

namespace fiscora {
namespace {

// For example, raiz consSitNFe with campo chNFe gives <consSitNFe xmlns="…"
// versao="4.00"><tpAmb>…</tpAmb><xServ>CONSULTAR</xServ><chNFe>key</chNFe></consSitNFe>. Values
// are inserted without escaping, and both callers pass the key through exigeChave first.
std::string montaConsSit(std::string_view raiz, std::string_view espaco, std::string_view campo,
                         std::string_view chave, int ambiente) {
    std::string r = "<";
    r += raiz;
    r += " xmlns=\"";
    r += espaco;
    r += "\" versao=\"4.00\"><tpAmb>";
    r += textoAmbiente(ambiente);
    r += "</tpAmb><xServ>CONSULTAR</xServ><";
    r += campo;
    r += '>';
    r += chave;
    r += "</";
    r += campo;
    r += "></";
    r += raiz;
    r += '>';
    return r;
}

// The first name wins when that child exists. Otherwise the lookup of the second is returned,
// which may itself be an empty node.
NoXml filhoEntre(const NoXml& no, std::string_view um, std::string_view outro) {
    const NoXml achado = no.filho(um);
    return achado ? achado : no.filho(outro);
}

// Type and sequence come from the sent event and fall back to SEFAZ's retEvento when the event
// lacks them. Status, reason, protocol and registration time come only from the retEvento.
EventoRegistrado leEvento(const NoXml& procEvento) {
    const NoXml evento = filhoEntre(procEvento, "evento", "eventoCTe").filho("infEvento");
    const NoXml ret = filhoEntre(procEvento, "retEvento", "retEventoCTe").filho("infEvento");
    EventoRegistrado e;
    e.tpEvento = evento.texto("tpEvento");
    if (e.tpEvento.empty()) e.tpEvento = ret.texto("tpEvento");
    e.nSeqEvento = evento.texto("nSeqEvento");
    if (e.nSeqEvento.empty()) e.nSeqEvento = ret.texto("nSeqEvento");
    e.cStat = ret.texto("cStat");
    e.xMotivo = ret.texto("xMotivo");
    e.nProt = ret.texto("nProt");
    e.dhRegEvento = ret.texto("dhRegEvento");
    e.xml = procEvento.xml();
    return e;
}

ResultadoConsultaProtocolo consulta(const ClienteSoap& cliente, const ServicoSefaz& servico,
                                    const std::string& endereco, const OperacaoSoap& operacao,
                                    const std::string& mensagem, std::string_view schema) {
    // Validation runs before the call, so a message the schema rejects never reaches the network.
    validaMensagemSchema(mensagem, servico.pastaSchemas, schema);
    const RetornoSoap retorno = cliente.chama(endereco, operacao, mensagem);
    ResultadoConsultaProtocolo r = leRetornoConsulta(retorno.retorno());
    // The address actually used is kept on the result so the caller can show it.
    r.endereco = endereco;
    return r;
}

}  // namespace

std::string montaConsSitNFe(std::string_view chave, int ambiente) {
    return montaConsSit("consSitNFe", kEspacoNFe, "chNFe", exigeChave(chave, "NF-e"), ambiente);
}

std::string montaConsSitCTe(std::string_view chave, int ambiente) {
    return montaConsSit("consSitCTe", kEspacoCTe, "chCTe", exigeChave(chave, "CT-e"), ambiente);
}

ResultadoConsultaProtocolo leRetornoConsulta(const NoXml& retorno) {
    ResultadoConsultaProtocolo r;
    r.cStat = retorno.texto("cStat");
    r.xMotivo = retorno.texto("xMotivo");

    // Without a prot element, protocolo and nProt stay empty.
    const NoXml prot = filhoEntre(retorno, "protNFe", "protCTe");
    if (prot) {
        const NoXml inf = prot.filho("infProt");
        r.protocolo.nProt = inf.texto("nProt");
        r.protocolo.cStat = inf.texto("cStat");
        r.protocolo.xMotivo = inf.texto("xMotivo");
        r.protocolo.dhRecbto = inf.texto("dhRecbto");
        r.protocolo.digVal = inf.texto("digVal");
        r.protocolo.xml = prot.xml();
        r.nProt = r.protocolo.nProt;
    }
    r.nProtCancelamentoLegado = retorno.texto("retCancNFe/infCanc/nProt");
    // Only direct children named procEventoNFe or procEventoCTe count as events, kept in document
    // order.
    for (const NoXml& filho : retorno.filhos()) {
        const std::string nome = filho.nomeLocal();
        if (nome == "procEventoNFe" || nome == "procEventoCTe")
            r.eventos.push_back(leEvento(filho));
    }
    r.xmlRetorno = retorno.xml();
    return r;
}

ResultadoConsultaProtocolo consultaProtocoloNFe(const ClienteSoap& cliente,
                                                const ServicoSefaz& servico,
                                                const EnderecosSefaz& enderecos,
                                                std::string_view chave,
                                                std::string_view ufReserva) {
    const std::string mensagem = montaConsSitNFe(chave, servico.ambiente);
    const std::string endereco = enderecos.consultaNFePorChave(chave, servico.ambiente, ufReserva);
    return consulta(cliente, servico, endereco, kOperacaoConsultaNFe, mensagem,
                    "consSitNFe_v4.00.xsd");
}

ResultadoConsultaProtocolo consultaProtocoloCTe(const ClienteSoap& cliente,
                                                const ServicoSefaz& servico,
                                                const EnderecosSefaz& enderecos,
                                                std::string_view chave,
                                                std::string_view ufReserva) {
    const std::string mensagem = montaConsSitCTe(chave, servico.ambiente);
    const std::string endereco = enderecos.consultaCTePorChave(chave, servico.ambiente, ufReserva);
    return consulta(cliente, servico, endereco, kOperacaoConsultaCTe, mensagem,
                    "consSitCTe_v4.00.xsd");
}

}  // namespace fiscora
