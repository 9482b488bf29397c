#pragma once
// Reading what a SEFAZ service answered: the SOAP envelope (1.2, or 1.1 from
// older hosts), a Fault, and the message element of the operation found by
// its local name under the Body, whatever the prefixes or wrappers.

#include <string>
#include <string_view>

#include "fiscal/xml_seguro.h"

namespace fiscora {

// The reason of a SOAP Fault in the Body of `envelope` (1.2 Reason/Text or
// 1.1 faultstring, with the code when there is one); empty when the Body
// holds no Fault.
std::string motivoFault(const NoXml& envelope);

// The answer of one call, parsed.
class RetornoSoap {
public:
    // Parses the body of an HTTP 200 answer (UTF-8 or ISO-8859-1). Throws
    // ErroSoap: FalhaSoap::Fault when the Body holds a Fault,
    // FalhaSoap::Resposta when the text is not a SOAP envelope holding
    // `elemento`.
    static RetornoSoap analisa(std::string_view corpo, std::string_view elemento);

    // The message element (retConsSitNFe, retDistDFeInt, ...).
    NoXml retorno() const { return retorno_; }
    // It as a document of its own (UTF-8, no XML declaration).
    std::string xml() const { return retorno_.xml(); }

private:
    RetornoSoap(DocumentoXml documento, NoXml retorno)
        : documento_(std::move(documento)), retorno_(retorno) {}

    DocumentoXml documento_;
    NoXml retorno_;
};

}  // namespace fiscora
