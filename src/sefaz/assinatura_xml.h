#pragma once
// XML signatures as the fiscal schemas fix them: enveloped, C14N 1.0,
// RSA-SHA1, SHA-1 digest, the signer's certificate in KeyInfo, the Signature
// element placed as the last child of the signed element's parent.

#include <stdexcept>
#include <string>
#include <string_view>

#include "sefaz/identidade_certificado.h"

namespace fiscora {

class ErroAssinatura : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Signs the first element named `elemento` (e.g. "infEvento"), referenced by
// its Id attribute, and returns the signed document. Throws ErroAssinatura.
std::string assinaXml(std::string_view xml, std::string_view elemento,
                      const IdentidadeCertificado& identidade);

// Checks every Signature of the document against the certificate it carries
// (the digest and the signature value; not the trust chain). On failure
// returns false and, when given, says why in `motivo`.
bool verificaAssinaturaXml(std::string_view xml, std::string* motivo = nullptr);

}  // namespace fiscora
