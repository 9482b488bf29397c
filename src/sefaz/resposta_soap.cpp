/*
 * Parses a SEFAZ answer body and checks it in order: well-formed XML, an Envelope root by local
 * name, no Fault in the Body, then the wanted message element anywhere under the Body. Each
 * failure becomes an ErroSoap.
 */
#include "sefaz/resposta_soap.h"

#include "sefaz/erro_soap.h"

namespace fiscora {
namespace {

// A Fault text is the server's; a hostile or broken one may be huge.
constexpr std::size_t kTamanhoMaximoMotivo = 500;

// Keeps at most 500 bytes and marks a cut with "...", so a cut text ends up 503 bytes long.
std::string cortado(std::string texto) {
    if (texto.size() > kTamanhoMaximoMotivo) {
        texto.resize(kTamanhoMaximoMotivo);
        texto += "...";
    }
    return texto;
}

}  // namespace

std::string motivoFault(const NoXml& envelope) {
    const NoXml fault = envelope.filho("Body/Fault");
    if (!fault) return {};
    // SOAP 1.2: Code/Value (and Subcode), Reason/Text; SOAP 1.1: faultcode,
    // faultstring.
    std::string motivo = fault.texto("Reason/Text");
    if (motivo.empty()) motivo = fault.texto("faultstring");
    std::string codigo = fault.texto("Code/Value");
    if (codigo.empty()) codigo = fault.texto("faultcode");
    if (motivo.empty()) motivo = "sem motivo informado";
    // When there is a code, it follows in parentheses: reason "Bad request" with code
    // "soap:Sender" gives "Bad request (soap:Sender)".
    return cortado(codigo.empty() ? motivo : motivo + " (" + codigo + ")");
}

RetornoSoap RetornoSoap::analisa(std::string_view corpo, std::string_view elemento) {
    DocumentoXml documento = [&] {
        try {
            return DocumentoXml::analisa(escapaEComercialSolto(corpo));
        } catch (const ErroXml& e) {
            throw ErroSoap(FalhaSoap::Resposta,
                           std::string("Resposta do SEFAZ ilegível: ") + e.what());
        }
    }();
    const NoXml raiz = documento.raiz();
    if (raiz.nomeLocal() != "Envelope") {
        throw ErroSoap(FalhaSoap::Resposta,
                       "Resposta do SEFAZ não é um envelope SOAP (raiz " + raiz.nomeLocal() + ").");
    }
    // The Fault is checked before the element, so a Fault answer is reported as FalhaSoap::Fault
    // and not as a missing element.
    if (const std::string motivo = motivoFault(raiz); !motivo.empty()) {
        throw ErroSoap(FalhaSoap::Fault, "O SEFAZ recusou a requisição (SOAP Fault): " + motivo);
    }
    const NoXml corpoSoap = raiz.filho("Body");
    const NoXml retorno = corpoSoap.descendente(elemento);
    if (!retorno) {
        throw ErroSoap(FalhaSoap::Resposta,
                       "Resposta do SEFAZ sem o elemento " + std::string(elemento) + ".");
    }
    // The parsed document is moved into the result together with the node found in it.
    return RetornoSoap(std::move(documento), retorno);
}

}  // namespace fiscora
