/*
 * Builds and signs the NF-e recipient-manifestation event. montaEventoManifestacao gets tpAmb and
 * the key from shared helpers, then checks the sequence, dhEvento, author and justification,
 * throwing ErroSoap at the first fault. It then writes the evento element as one string with no
 * blanks between tags. assinaEventoManifestacao hands that string to assinaXml to sign infEvento,
 * and formataDhEvento produces a dhEvento text that formatoDhEvento accepts.
 */
#include "sefaz/evento_manifestacao.h"

#include <fmt/format.h>

#include "sefaz/assinatura_xml.h"
#include "sefaz/campos_mensagem.h"
#include "sefaz/envelope_soap.h"
#include "sefaz/erro_soap.h"
#include "sefaz/texto_xml.h"

namespace fiscora {
namespace {

constexpr std::string_view kOrgaoAmbienteNacional = "91";

// Pads to two digits for the Id, so 5 gives "05"; the caller has already limited the value to
// 1..99.
std::string doisDigitos(long valor) {
    std::string r = std::to_string(valor);
    return r.size() < 2 ? "0" + r : r;
}

// Characters (code points) of a UTF-8 text.
std::size_t caracteres(std::string_view texto) {
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx): "ação" is 6 bytes but 4
    // characters.
    std::size_t n = 0;
    for (const char c : texto) {
        if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) ++n;
    }
    return n;
}

// Trims only space, tab, CR and LF; an all-blank text becomes empty, which montaEventoManifestacao
// treats as no justification.
std::string semBrancosNasPontas(std::string_view texto) {
    constexpr std::string_view brancos = " \t\r\n";
    const auto inicio = texto.find_first_not_of(brancos);
    if (inicio == std::string_view::npos) return {};
    const auto fim = texto.find_last_not_of(brancos);
    return std::string(texto.substr(inicio, fim - inicio + 1));
}

// AAAA-MM-DDThh:mm:ss followed by -hh:mm or +hh:mm.
bool formatoDhEvento(std::string_view dh) {
    // 25 is the exact length of "2024-03-15T10:20:30-03:00"; each position that is not a separator
    // must be a digit.
    if (dh.size() != 25) return false;
    for (std::size_t i = 0; i < dh.size(); ++i) {
        const char c = dh[i];
        switch (i) {
            case 4:
            case 7:
                if (c != '-') return false;
                break;
            case 10:
                if (c != 'T') return false;
                break;
            case 13:
            case 16:
            case 22:
                if (c != ':') return false;
                break;
            case 19:
                if (c != '-' && c != '+') return false;
                break;
            default:
                if (c < '0' || c > '9') return false;
        }
    }
    return true;
}

}  // namespace

std::string_view codigoManifestacao(TipoManifestacao tipo) {
    switch (tipo) {
        case TipoManifestacao::Confirmacao:
            return "210200";
        case TipoManifestacao::Ciencia:
            return "210210";
        case TipoManifestacao::Desconhecimento:
            return "210220";
        case TipoManifestacao::NaoRealizada:
            return "210240";
    }
    return {};
}

std::string_view descricaoManifestacao(TipoManifestacao tipo) {
    switch (tipo) {
        case TipoManifestacao::Confirmacao:
            return "Confirmacao da Operacao";
        case TipoManifestacao::Ciencia:
            return "Ciencia da Operacao";
        case TipoManifestacao::Desconhecimento:
            return "Desconhecimento da Operacao";
        case TipoManifestacao::NaoRealizada:
            return "Operacao nao Realizada";
    }
    return {};
}

std::string formataDhEvento(std::chrono::sys_seconds instante, std::chrono::minutes deslocamento) {
    using namespace std::chrono;
    // Shifting the instant by the offset before splitting it into day and time gives the local
    // clock, and floor<days> rounds down, so negative offsets across midnight still land on the
    // right day. Example: 13:20:30 UTC with -180 minutes gives 10:20:30 and the suffix -03:00 (180
    // / 60 = 3, 180 % 60 = 0).
    const auto local = instante + deslocamento;
    const auto dia = floor<days>(local);
    const year_month_day data{dia};
    const hh_mm_ss hora{local - dia};
    const long minutosOffset = static_cast<long>(deslocamento.count());
    const long absoluto = minutosOffset < 0 ? -minutosOffset : minutosOffset;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{:02}:{:02}",
                       static_cast<int>(data.year()), static_cast<unsigned>(data.month()),
                       static_cast<unsigned>(data.day()), hora.hours().count(),
                       hora.minutes().count(), hora.seconds().count(),
                       minutosOffset < 0 ? '-' : '+', absoluto / 60, absoluto % 60);
}

std::string montaEventoManifestacao(const DadosManifestacao& dados) {
    const std::string tpAmb = textoAmbiente(dados.ambiente);
    const std::string_view chave = exigeChave(dados.chNFe, "NF-e");
    if (dados.nSeqEvento < 1 || dados.nSeqEvento > 99) {
        throw ErroSoap(FalhaSoap::Configuracao, "Sequência do evento fora de 1 a 99.");
    }
    if (!formatoDhEvento(dados.dhEvento)) {
        throw ErroSoap(FalhaSoap::Configuracao,
                       "Data e hora do evento fora do formato AAAA-MM-DDThh:mm:ss-03:00: \"" +
                           dados.dhEvento.substr(0, 40) + "\".");
    }
    std::string autor;
    // A 14-character value is written as CNPJ and escaped; an 11-digit one as CPF, which holds
    // only digits and needs no escaping.
    if (dados.cnpjCpf.size() == 14) {
        autor = "<CNPJ>" + escapaTextoXml(dados.cnpjCpf) + "</CNPJ>";
    } else if (soDigitos(dados.cnpjCpf, 11, 11)) {
        autor = "<CPF>" + dados.cnpjCpf + "</CPF>";
    } else {
        throw ErroSoap(FalhaSoap::Configuracao, "CNPJ ou CPF do autor do evento inválido.");
    }
    const std::string xJust = semBrancosNasPontas(dados.xJust);
    // NaoRealizada requires a justification and Desconhecimento allows one; for Confirmacao and
    // Ciencia any xJust is neither checked nor written.
    const bool pedeJustificativa = dados.tipo == TipoManifestacao::NaoRealizada;
    const bool aceitaJustificativa =
        pedeJustificativa || dados.tipo == TipoManifestacao::Desconhecimento;
    if (pedeJustificativa && xJust.empty()) {
        throw ErroSoap(FalhaSoap::Configuracao,
                       "A manifestação \"Operação não Realizada\" exige justificativa.");
    }
    if (!xJust.empty() && aceitaJustificativa &&
        (caracteres(xJust) < 15 || caracteres(xJust) > 255)) {
        throw ErroSoap(FalhaSoap::Configuracao, "A justificativa deve ter de 15 a 255 caracteres.");
    }

    const std::string_view tpEvento = codigoManifestacao(dados.tipo);
    const std::string seq = std::to_string(dados.nSeqEvento);
    // Id is "ID", the six-digit tpEvento, the key as exigeChave returned it and the two-digit
    // sequence, e.g. "ID210210" + key + "01".
    std::string id = "ID";
    id += tpEvento;
    id += chave;
    id += doisDigitos(dados.nSeqEvento);

    std::string r = "<evento xmlns=\"";
    r += kEspacoNFe;
    r += "\" versao=\"1.00\"><infEvento Id=\"" + id + "\"><cOrgao>";
    r += kOrgaoAmbienteNacional;
    r += "</cOrgao><tpAmb>" + tpAmb + "</tpAmb>" + autor + "<chNFe>";
    r += chave;
    r += "</chNFe><dhEvento>" + dados.dhEvento + "</dhEvento><tpEvento>";
    r += tpEvento;
    r += "</tpEvento><nSeqEvento>" + seq +
         "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>";
    r += descricaoManifestacao(dados.tipo);
    r += "</descEvento>";
    if (aceitaJustificativa && !xJust.empty()) r += "<xJust>" + escapaTextoXml(xJust) + "</xJust>";
    r += "</detEvento></infEvento></evento>";
    return r;
}

std::string assinaEventoManifestacao(const DadosManifestacao& dados,
                                     const IdentidadeCertificado& identidade) {
    // The signature covers infEvento as built here, so the result must go into the envelope
    // unchanged, which is why mensagemNua only trims around the message.
    return assinaXml(montaEventoManifestacao(dados), "infEvento", identidade);
}

}  // namespace fiscora
