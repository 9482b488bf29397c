/*
 * Implements ConsultaSefaz by building a SOAP client for each call, from the configured transport
 * and the chosen company's certificate identity, and returns the raw return XML. identidadeDe
 * selects the certificate for the CNPJ. It reopens the applied certificate only when that differs
 * from the one cached in aberto_ and identidade_.
 */
#include "manifesto/consulta_sefaz_cliente.h"

#include <stdexcept>
#include <utility>

#include "sefaz/cliente_soap.h"
#include "sefaz/servico_consulta_protocolo.h"

namespace fiscora {

ConsultaSefazCliente::ConsultaSefazCliente(ConfiguracaoSefaz sefaz,
                                           const ConfigWebServices& webServices,
                                           TabelaCertificados& certificados)
    : sefaz_(std::move(sefaz)),
      arquivoCA_(webServices.CAFile),
      enderecos_(webServices),
      certificados_(certificados) {}

IdentidadeCertificado ConsultaSefazCliente::identidadeDe(std::string_view cnpj) {
    // A CNPJ with no usable certificate throws before any transport or client is built.
    if (!certificados_.selecionaCertificado(cnpj)) {
        throw std::runtime_error(kNenhumCertificadoConfigurado);
    }
    // An empty cache, or a different applied certificate, forces abreAplicado; repeated calls for
    // the same company reuse identidade_.
    if (aberto_.vazio() || !(certificados_.aplicado() == aberto_)) {
        identidade_ = certificados_.abreAplicado().identidade;
        aberto_ = certificados_.aplicado();
    }
    return identidade_;
}

std::string ConsultaSefazCliente::consultaNFe(std::string_view chave, std::string_view uf,
                                              std::string_view cnpjCertificado) {
    const ClienteSoap cliente(transporteDe(sefaz_.nfe, arquivoCA_), identidadeDe(cnpjCertificado));
    return consultaProtocoloNFe(cliente, sefaz_.nfe, enderecos_, chave, uf).xmlRetorno;
}

std::string ConsultaSefazCliente::consultaCTe(std::string_view chave, std::string_view uf,
                                              std::string_view cnpjCertificado) {
    const ClienteSoap cliente(transporteDe(sefaz_.cte, arquivoCA_), identidadeDe(cnpjCertificado));
    return consultaProtocoloCTe(cliente, sefaz_.cte, enderecos_, chave, uf).xmlRetorno;
}

}  // namespace fiscora
