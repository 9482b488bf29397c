#pragma once
// What the recipient-side operations (distribution, manifestation, the ERP
// hand-off) reach SEFAZ through: the NF-e service settings, the address
// table, and a SOAP client with the certificate of the company that speaks.
// The identity of the certificate opened last is kept, so that a run over
// one company's documents opens its PKCS#12 file once.

#include <memory>
#include <string>
#include <string_view>

#include "core/configuracao_sefaz.h"
#include "core/configuracao.h"
#include "sefaz/cliente_soap.h"
#include "sefaz/enderecos_sefaz.h"
#include "sefaz/tabela_certificados.h"

namespace fiscora {

class SessaoSefaz {
public:
    SessaoSefaz(ConfiguracaoSefaz sefaz, const ConfigWebServices& webServices,
                TabelaCertificados& certificados);

    // The client that speaks for `cnpj` (its certificate, or the default
    // company's). Throws std::runtime_error (kNenhumCertificadoConfigurado)
    // when neither has one, ErroCertificado when it cannot be opened.
    const ClienteSoap& cliente(std::string_view cnpj);
    // Whether `cnpj` (or the default company) has a certificate to use.
    bool temCertificado(std::string_view cnpj);

    const ServicoSefaz& nfe() const { return sefaz_.nfe; }
    const EnderecosSefaz& enderecos() const { return enderecos_; }
    const IdentidadeCertificado& identidade() const { return identidade_; }

private:
    ConfiguracaoSefaz sefaz_;
    std::string arquivoCA_;
    EnderecosSefaz enderecos_;
    TabelaCertificados& certificados_;
    CertificadoAplicado aberto_;
    IdentidadeCertificado identidade_;
    std::unique_ptr<ClienteSoap> cliente_;
};

}  // namespace fiscora
