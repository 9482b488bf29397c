#pragma once
// HTTPS POST of SOAP 1.2 requests to SEFAZ with mutual TLS: the client
// certificate from memory, the server verified against the configured CA
// file (peer and host name, always), TLS 1.2 or later, the configured
// time-out and proxy.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/configuracao_sefaz.h"
#include "sefaz/envelope_soap.h"
#include "sefaz/identidade_certificado.h"
#include "sefaz/resposta_soap.h"

namespace fiscora {

// How the requests travel.
struct TransporteSefaz {
    int timeoutMs = 5000;
    std::optional<ProxySefaz> proxy;
    PoliticaTls tls = PoliticaTls::Tls12OuMaior;
    // The CA certificates (PEM) SEFAZ servers are verified against; empty
    // means the system's store, which lacks the ICP-Brasil roots.
    std::filesystem::path arquivoCA;
};

// Time-out, proxy and TLS policy of a service's settings, with the CA file of
// section WebServices.
TransporteSefaz transporteDe(const ServicoSefaz& servico, const std::filesystem::path& arquivoCA);

class ClienteSoap {
public:
    ClienteSoap(TransporteSefaz transporte, IdentidadeCertificado identidade);
    ClienteSoap(const ClienteSoap&) = delete;
    ClienteSoap& operator=(const ClienteSoap&) = delete;
    ~ClienteSoap();

    // Posts `mensagem` (one XML element, no declaration needed) to
    // `endereco` and returns the body of the HTTP 200 answer. Throws
    // ErroSoap for every failure, with the Fault reason when a non-200
    // answer carries one.
    std::string envia(const std::string& endereco, const OperacaoSoap& operacao,
                      std::string_view mensagem) const;

    // envia() and the answer parsed, its message element found.
    RetornoSoap chama(const std::string& endereco, const OperacaoSoap& operacao,
                      std::string_view mensagem) const;

    const TransporteSefaz& transporte() const { return transporte_; }

private:
    TransporteSefaz transporte_;
    IdentidadeCertificado identidade_;
};

// The address as it may appear in a log line: without user information.
std::string enderecoParaLog(std::string_view endereco);

}  // namespace fiscora
