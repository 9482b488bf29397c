#pragma once
// Confirming a document's authorisation with SEFAZ before filing it: the
// protocol consultation of NF-e and CT-e, shared by the importers and the
// SEFAZ processes.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/configuracao.h"
#include "core/prompt.h"
#include "db/acervo.h"

namespace fiscora {

// The SEFAZ protocol consultation services. Each call returns the raw
// response XML as the service sent it and throws (any std::exception, its
// text fit for the log) when the service cannot be reached. An empty
// `cnpjCertificado` asks for the default certificate.
class ConsultaSefaz {
public:
    ConsultaSefaz() = default;
    ConsultaSefaz(const ConsultaSefaz&) = delete;
    ConsultaSefaz& operator=(const ConsultaSefaz&) = delete;
    virtual ~ConsultaSefaz() = default;

    // NF-e protocol consultation at the web service of `uf`.
    virtual std::string consultaNFe(std::string_view chave, std::string_view uf,
                                    std::string_view cnpjCertificado) = 0;
    // CT-e protocol consultation.
    virtual std::string consultaCTe(std::string_view chave, std::string_view uf,
                                    std::string_view cnpjCertificado) = 0;
};

// How `mensagem` begins when SEFAZ could not be asked or its answer could
// not be read (no certificate, no address, no connection, a broken answer).
inline constexpr std::string_view kErroNaConsulta = "Erro na consulta : ";

// The in-out state of one consultation.
struct ProtocoloConsulta {
    std::string numero;          // in: the file's protocol number; out: SEFAZ's, or emptied
    std::string status = "999";  // cStat; stays "999" when no consultation is made
    std::string mensagem;        // xMotivo, or the failure text
    std::string resposta;        // the raw response XML
};

// ST_NFE / ST_CTE keep SEFAZ's code; anything that is not one reads as 999,
// "not consulted".
std::int64_t statusNumerico(std::string_view cStat);

// Returns whether the document may be filed. With SEFAZ.Verificar off it
// returns true and changes nothing. `marcador` is empty or an origin word +
// "|" + a date "dd/mm/yyyy": a key older than 180 days is not consulted (and
// refused, with an error box, when the origin is "CONS"). `sefaz` null means
// no consultation service is available, which is a failed consultation when
// Verificar is on. For NF-e `cnpjCertificado` chooses the certificate; CT-e
// always uses the default one.
bool consultaProtocolo(const Configuracao& config, Prompt& prompt, ConsultaSefaz* sefaz,
                       Acervo tipo, std::string_view chave, std::string_view cnpjCertificado,
                       ProtocoloConsulta& protocolo, std::string_view marcador,
                       std::string_view uf);
// The same, with the day the marker's age is measured from.
bool consultaProtocolo(const Configuracao& config, Prompt& prompt, ConsultaSefaz* sefaz,
                       Acervo tipo, std::string_view chave, std::string_view cnpjCertificado,
                       ProtocoloConsulta& protocolo, std::string_view marcador, std::string_view uf,
                       std::chrono::year_month_day hoje);

}  // namespace fiscora
