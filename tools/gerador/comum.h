#pragma once
// Pieces that the NF-e, CT-e and event writers share.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "aleatorio.h"
#include "escritor_xml.h"

namespace fiscora::gerador {

// Synthetic documents say they are from the homologation environment, so that
// nobody mistakes them for real ones.
inline constexpr std::string_view kAmbiente = "2";
inline constexpr std::string_view kVersaoAplicativo = "Fiscora-Gerador-1.0";

struct Momento {
    std::chrono::year_month_day data;
    int hora = 0;
    int minuto = 0;
    int segundo = 0;
};

// A time within office hours of `data`.
Momento sorteiaMomento(Aleatorio& aleatorio, std::chrono::year_month_day data);
// `minutos` later on the same day (the office hours leave room for it).
Momento minutosDepois(Momento momento, int minutos);
// "2024-03-15T10:20:30-03:00".
std::string dataHora(const Momento& momento);

std::string comZeros(std::uint64_t valor, int largura);
std::string sorteiaDigitos(Aleatorio& aleatorio, int quantos);

// The 44 characters of an access key: cUF, AAMM, CNPJ, model, series, number,
// emission type, numeric code and the check digit.
std::string montaChave(std::string_view cUF, std::chrono::year_month_day emissao,
                       std::string_view cnpj, std::string_view modelo, int serie,
                       std::uint32_t numero, char tipoEmissao, std::string_view codigo);

// A 15-digit protocol number: environment, cUF, year, sequence.
std::string sorteiaProtocolo(Aleatorio& aleatorio, std::string_view cUF,
                             std::chrono::year_month_day data);

// Base64 of 20 drawn bytes, the size of a SHA-1 digest.
std::string sorteiaDigest(Aleatorio& aleatorio);

// An enveloped-signature block over `#id` whose values are made up.
void escreveAssinaturaFicticia(EscritorXml& xml, std::string_view id, std::string_view digest);

// The authorisation protocol after a signed document: `raiz` is "protNFe" or
// "protCTe", `tagChave` "chNFe" or "chCTe"; cStat 100 with `motivo`.
struct ProtocoloAutorizacao {
    std::string_view raiz;
    std::string_view tagChave;
    std::string_view chave;
    std::string_view numero;
    std::string_view digest;
    std::string_view recebimento;  // dhRecbto
    std::string_view motivo;
};
void escreveProtocoloAutorizacao(EscritorXml& xml, const ProtocoloAutorizacao& protocolo);

}  // namespace fiscora::gerador
