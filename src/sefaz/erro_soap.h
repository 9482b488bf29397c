#pragma once
// The one failure type of the SEFAZ calls. Its text is a Portuguese sentence
// fit for the event log: it names the address, the HTTP status, libcurl's
// text or the SOAP Fault reason, and never a password or a key.

#include <stdexcept>
#include <string>

namespace fiscora {

enum class FalhaSoap {
    Configuracao,   // a setting or an argument that makes the call impossible
    Schema,         // the request does not match the official schema; not sent
    Conexao,        // name resolution, connection, proxy
    TempoEsgotado,  // the configured time-out ran out
    Tls,            // handshake, server certificate, client certificate
    Http,           // an HTTP status other than 200 without a SOAP Fault
    Fault,          // a SOAP Fault
    Resposta,       // an answer that is not the expected SOAP envelope
};

class ErroSoap : public std::runtime_error {
public:
    ErroSoap(FalhaSoap falha, const std::string& mensagem, long statusHttp = 0)
        : std::runtime_error(mensagem), falha_(falha), statusHttp_(statusHttp) {}

    FalhaSoap falha() const { return falha_; }
    // 0 when no HTTP answer came.
    long statusHttp() const { return statusHttp_; }

private:
    FalhaSoap falha_;
    long statusHttp_;
};

}  // namespace fiscora
