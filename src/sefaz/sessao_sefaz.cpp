/*
 * Holds the settings and a SOAP client built on demand for the applied certificate. The client is
 * rebuilt only when the selected certificate differs from the one opened last.
 */
#include "sefaz/sessao_sefaz.h"

#include <stdexcept>
#include <utility>

namespace fiscora {

SessaoSefaz::SessaoSefaz(ConfiguracaoSefaz sefaz, const ConfigWebServices& webServices,
                         TabelaCertificados& certificados)
    : sefaz_(std::move(sefaz)),
      arquivoCA_(webServices.CAFile),
      enderecos_(webServices),
      certificados_(certificados) {}

bool SessaoSefaz::temCertificado(std::string_view cnpj) {
    return certificados_.selecionaCertificado(cnpj);
}

const ClienteSoap& SessaoSefaz::cliente(std::string_view cnpj) {
    if (!certificados_.selecionaCertificado(cnpj)) {
        throw std::runtime_error(kNenhumCertificadoConfigurado);
    }
    // The client is reused while the applied certificate equals aberto_. Otherwise that
    // certificate is opened and the identity and client are replaced.
    if (!cliente_ || !(certificados_.aplicado() == aberto_)) {
        identidade_ = certificados_.abreAplicado().identidade;
        aberto_ = certificados_.aplicado();
        cliente_ = std::make_unique<ClienteSoap>(transporteDe(sefaz_.nfe, arquivoCA_), identidade_);
    }
    return *cliente_;
}

}  // namespace fiscora
