#pragma once
// The protocol consultation services as the importers and the "Consultar"
// command reach them: the certificate of the named company (or the default
// company's) from the certificate table, the address of the key's
// authorizer, the SOAP client over mutual TLS.

#include <string>
#include <string_view>

#include "core/configuracao_sefaz.h"
#include "core/configuracao.h"
#include "intake/consulta_protocolo.h"
#include "sefaz/enderecos_sefaz.h"
#include "sefaz/tabela_certificados.h"

namespace fiscora {

class ConsultaSefazCliente final : public ConsultaSefaz {
public:
    ConsultaSefazCliente(ConfiguracaoSefaz sefaz, const ConfigWebServices& webServices,
                         TabelaCertificados& certificados);

    // The retConsSitNFe / retConsSitCTe element as SEFAZ sent it. Throws
    // (ErroSoap, ErroEndereco, ErroCertificado, std::runtime_error) with a
    // text fit for the log.
    std::string consultaNFe(std::string_view chave, std::string_view uf,
                            std::string_view cnpjCertificado) override;
    std::string consultaCTe(std::string_view chave, std::string_view uf,
                            std::string_view cnpjCertificado) override;

private:
    IdentidadeCertificado identidadeDe(std::string_view cnpj);

    ConfiguracaoSefaz sefaz_;
    std::string arquivoCA_;
    EnderecosSefaz enderecos_;
    TabelaCertificados& certificados_;
    // The identity of the certificate applied last: the importers consult
    // document after document with the same certificate, and opening the
    // PKCS#12 file (its key derivation) each time would cost every call.
    CertificadoAplicado aberto_;
    IdentidadeCertificado identidade_;
};

}  // namespace fiscora
