/*
 * Shared building blocks for the document writers. It draws times within a day and formats them
 * with a fixed -03:00 offset, pads numbers with zeros, builds the 44-character access key with its
 * check digit and draws protocol numbers. It also writes a made-up signature and an authorisation
 * protocol through EscritorXml. Random values come from the caller's Aleatorio, so each function
 * consumes draws in the order written here. The two XML writers close every element they open,
 * leaving the writer at the depth where they found it.
 */
#include "comum.h"

#include <fmt/format.h>

#include <stdexcept>

#include "fiscal/chave_acesso.h"

namespace fiscora::gerador {
namespace {

// Standard base64 with '=' padding, 3 bytes to 4 characters. For 20 bytes there are 7 groups, the
// last holding 2 bytes, which gives 28 characters ending in one '='.
std::string base64(const unsigned char* dados, std::size_t tamanho) {
    static constexpr std::string_view kAlfabeto =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string texto;
    texto.reserve((tamanho + 2) / 3 * 4);
    for (std::size_t i = 0; i < tamanho; i += 3) {
        const std::size_t resta = tamanho - i;
        std::uint32_t bloco = std::uint32_t{dados[i]} << 16;
        if (resta > 1) bloco |= std::uint32_t{dados[i + 1]} << 8;
        if (resta > 2) bloco |= std::uint32_t{dados[i + 2]};
        texto += kAlfabeto[(bloco >> 18) & 63];
        texto += kAlfabeto[(bloco >> 12) & 63];
        // Bytes past the end were never OR-ed into bloco, so only the remaining count decides
        // whether a character or padding is written.
        texto += resta > 1 ? kAlfabeto[(bloco >> 6) & 63] : '=';
        texto += resta > 2 ? kAlfabeto[bloco & 63] : '=';
    }
    return texto;
}

// Both decode to readable sentences, so nobody takes them for real ones.
constexpr std::string_view kAssinaturaFicticia =
    "QXNzaW5hdHVyYSBmaWN0aWNpYSBkbyBnZXJhZG9yIGRlIGRvY3VtZW50b3MgZGUgdGVzdGUgZG8gRmlzY29yYTsgbmFv"
    "IGNvbmZlcmUgY29tIG5hZGEu";
constexpr std::string_view kCertificadoFicticio =
    "Q2VydGlmaWNhZG8gZmljdGljaW8gZG8gZ2VyYWRvciBkZSBkb2N1bWVudG9zIGRlIHRlc3RlIGRvIEZpc2NvcmE=";

}  // namespace

// Hours 8..16 keep any drawn time at least seven hours before midnight, which leaves minutosDepois
// room to add minutes. The date passes through unchanged.
Momento sorteiaMomento(Aleatorio& aleatorio, std::chrono::year_month_day data) {
    Momento momento;
    momento.data = data;
    momento.hora = static_cast<int>(aleatorio.entre(8, 16));
    momento.minuto = static_cast<int>(aleatorio.entre(0, 59));
    momento.segundo = static_cast<int>(aleatorio.entre(0, 59));
    return momento;
}

Momento minutosDepois(Momento momento, int minutos) {
    // Seconds and date are kept. For example, 16:50 plus 30 minutes gives total 1040, which is
    // 17:20.
    const int total = momento.hora * 60 + momento.minuto + minutos;
    if (total >= 24 * 60) throw std::invalid_argument("o momento passaria para outro dia");
    momento.hora = total / 60;
    momento.minuto = total % 60;
    return momento;
}

// The offset is fixed at -03:00 whatever the municipality.
std::string dataHora(const Momento& momento) {
    return fmt::format(
        "{:04}-{:02}-{:02}T{:02}:{:02}:{:02}-03:00", static_cast<int>(momento.data.year()),
        static_cast<unsigned>(momento.data.month()), static_cast<unsigned>(momento.data.day()),
        momento.hora, momento.minuto, momento.segundo);
}

// For example, comZeros(42, 5) gives "00042". The width is a minimum, so a longer value is not
// cut.
std::string comZeros(std::uint64_t valor, int largura) {
    return fmt::format("{:0{}}", valor, largura);
}

std::string sorteiaDigitos(Aleatorio& aleatorio, int quantos) {
    std::string texto;
    texto.reserve(static_cast<std::size_t>(quantos));
    for (int i = 0; i < quantos; ++i) texto += static_cast<char>('0' + aleatorio.entre(0, 9));
    return texto;
}

std::string montaChave(std::string_view cUF, std::chrono::year_month_day emissao,
                       std::string_view cnpj, std::string_view modelo, int serie,
                       std::uint32_t numero, char tipoEmissao, std::string_view codigo) {
    // Only two digits of the year are kept, e.g. 2024 becomes 24.
    const int ano = static_cast<int>(emissao.year()) % 100;
    const auto mes = static_cast<unsigned>(emissao.month());
    // With a 2-character cUF, 14-character CNPJ, 2-character model and 8-character code, this
    // gives 43 characters before the check digit. The fmt widths are minimums, so a series over
    // 999 or a number over nine digits would lengthen the key.
    std::string chave = fmt::format("{}{:02}{:02}{}{}{:03}{:09}{}{}", cUF, ano, mes, cnpj, modelo,
                                    serie, numero, tipoEmissao, codigo);
    const auto digito = digitoVerificadorChave(chave);
    // Throws with the assembled key in the message when digitoVerificadorChave yields no digit.
    if (!digito) throw std::invalid_argument("partes da chave de acesso inválidas: " + chave);
    chave += *digito;
    return chave;
}

std::string sorteiaProtocolo(Aleatorio& aleatorio, std::string_view cUF,
                             std::chrono::year_month_day data) {
    // Environment 1 character, cUF 2, year 2 and 10 drawn digits: 15 in all.
    return fmt::format("{}{}{:02}{}", kAmbiente, cUF, static_cast<int>(data.year()) % 100,
                       sorteiaDigitos(aleatorio, 10));
}

std::string sorteiaDigest(Aleatorio& aleatorio) {
    unsigned char bytes[20];
    // Twenty separate draws, one per byte.
    for (auto& byte : bytes) byte = static_cast<unsigned char>(aleatorio.entre(0, 255));
    return base64(bytes, sizeof bytes);
}

// The Reference URI must match the Id attribute of the signed element. The caller passes the same
// digest to the protocol so DigestValue and digVal agree.
void escreveAssinaturaFicticia(EscritorXml& xml, std::string_view id, std::string_view digest) {
    xml.abre("Signature").atributo("xmlns", "http://www.w3.org/2000/09/xmldsig#");
    xml.abre("SignedInfo");
    xml.abre("CanonicalizationMethod")
        .atributo("Algorithm", "http://www.w3.org/TR/2001/REC-xml-c14n-20010315")
        .fecha();
    xml.abre("SignatureMethod")
        .atributo("Algorithm", "http://www.w3.org/2000/09/xmldsig#rsa-sha1")
        .fecha();
    xml.abre("Reference").atributo("URI", "#" + std::string(id));
    xml.abre("Transforms");
    xml.abre("Transform")
        .atributo("Algorithm", "http://www.w3.org/2000/09/xmldsig#enveloped-signature")
        .fecha();
    xml.abre("Transform")
        .atributo("Algorithm", "http://www.w3.org/TR/2001/REC-xml-c14n-20010315")
        .fecha();
    xml.fecha();  // Transforms
    xml.abre("DigestMethod")
        .atributo("Algorithm", "http://www.w3.org/2000/09/xmldsig#sha1")
        .fecha();
    xml.elemento("DigestValue", digest);
    xml.fecha();  // Reference
    xml.fecha();  // SignedInfo
    xml.elemento("SignatureValue", kAssinaturaFicticia);
    xml.abre("KeyInfo").abre("X509Data").elemento("X509Certificate", kCertificadoFicticio);
    // Closes X509Data, then KeyInfo.
    xml.fecha().fecha();
    xml.fecha();  // Signature
}

void escreveProtocoloAutorizacao(EscritorXml& xml, const ProtocoloAutorizacao& p) {
    // The version attribute is fixed at 4.00 for both NF-e and CT-e.
    xml.abre(p.raiz).atributo("versao", "4.00");
    xml.abre("infProt");
    xml.elemento("tpAmb", kAmbiente);
    xml.elemento("verAplic", kVersaoAplicativo);
    xml.elemento(p.tagChave, p.chave);
    xml.elemento("dhRecbto", p.recebimento);
    xml.elemento("nProt", p.numero);
    xml.elemento("digVal", p.digest);
    // Status is always 100; only the motivo text varies.
    xml.elemento("cStat", "100");
    xml.elemento("xMotivo", p.motivo);
    // Closes infProt, then the root.
    xml.fecha().fecha();
}

}  // namespace fiscora::gerador
