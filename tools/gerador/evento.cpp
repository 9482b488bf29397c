// NF-e events 1.00: procEventoNFe with the event and its registration.

#include <stdexcept>

#include "comum.h"
#include "gerador_documentos.h"

namespace fiscora::gerador {
namespace {

// Written verbatim as xCondUso in every carta de correção. Its accented UTF-8 bytes pass through
// escapa unchanged.
constexpr std::string_view kCondicaoUso =
    "A Carta de Correção é disciplinada pelo § 1º-A do art. 7º do Convênio S/N, de 15 de "
    "dezembro de 1970 e pode ser utilizada para regularização de erro ocorrido na emissão de "
    "documento fiscal, desde que o erro não esteja relacionado com: I - as variáveis que "
    "determinam o valor do imposto tais como: base de cálculo, alíquota, diferença de preço, "
    "quantidade, valor da operação ou da prestação; II - a correção de dados cadastrais que "
    "implique mudança do remetente ou do destinatário; III - a data de emissão ou de saída.";

// Pairs the tpEvento code with the xEvento text that retEvento reports for it.
struct Evento {
    std::string_view tipo;        // tpEvento
    std::string_view registrado;  // xEvento of the registration
};

// Checks lengths and ranges only. An empty protocoloNFe or correcao means "draw one" or "use the
// stock text", so only non-empty values are measured. The key's characters are not checked here,
// yet dataEvento reads characters 2 to 5 as digits.
void validaOpcoes(const OpcoesEvento& opcoes) {
    if (opcoes.chaveNFe.size() != 44)
        throw std::invalid_argument("chave de NF-e sem 44 caracteres");
    if (opcoes.sequencia < 1 || opcoes.sequencia > 20)
        throw std::invalid_argument("sequência fora de 1..20");
    if (!opcoes.protocoloNFe.empty() && opcoes.protocoloNFe.size() != 15) {
        throw std::invalid_argument("protocolo da NF-e sem 15 dígitos");
    }
    if (!opcoes.correcao.empty() &&
        (opcoes.correcao.size() < 15 || opcoes.correcao.size() > 1000)) {
        throw std::invalid_argument("a correção tem de 15 a 1000 caracteres");
    }
}

// The detEvento content differs by event; the rest is common.
template <typename Detalhe>
DocumentoGerado evento(Aleatorio& aleatorio, const OpcoesEvento& opcoes, const Evento& tipo,
                       std::chrono::year_month_day data, Detalhe&& detalhe) {
    const std::string& chave = opcoes.chaveNFe;
    // Key characters 0-1 are the state code, reused as cOrgao and for the protocol.
    const std::string_view cUF = std::string_view(chave).substr(0, 2);
    // Characters 6 to 19 are the issuer's 14-character CNPJ, written as the event's CNPJ.
    const std::string_view cnpj = std::string_view(chave).substr(6, 14);
    const std::string sequencia = std::to_string(opcoes.sequencia);
    // For example, a CC-e with sequence 1 gets "ID110110" followed by the 44-character key and
    // "01", which is 54 characters. The signature references this same id.
    const std::string id = "ID" + std::string(tipo.tipo) + chave +
                           comZeros(static_cast<std::uint64_t>(opcoes.sequencia), 2);
    // dhEvento is drawn within the event's day; the registration time below is derived from it.
    const Momento momento = sorteiaMomento(aleatorio, data);

    EscritorXml xml;
    xml.declaracao();
    xml.abre("procEventoNFe")
        .atributo("xmlns", "http://www.portalfiscal.inf.br/nfe")
        .atributo("versao", "1.00");
    xml.abre("evento")
        .atributo("xmlns", "http://www.portalfiscal.inf.br/nfe")
        .atributo("versao", "1.00");
    xml.abre("infEvento").atributo("Id", id);
    xml.elemento("cOrgao", cUF);
    xml.elemento("tpAmb", kAmbiente);
    xml.elemento("CNPJ", cnpj);
    xml.elemento("chNFe", chave);
    xml.elemento("dhEvento", dataHora(momento));
    xml.elemento("tpEvento", tipo.tipo);
    xml.elemento("nSeqEvento", sequencia);
    xml.elemento("verEvento", "1.00");
    xml.abre("detEvento").atributo("versao", "1.00");
    // The caller's lambda writes only the detEvento children. The first fecha below closes
    // detEvento and the second closes infEvento, so the signature lands inside evento after
    // infEvento.
    detalhe(xml);
    xml.fecha();
    xml.fecha();  // infEvento
    escreveAssinaturaFicticia(xml, id, sorteiaDigest(aleatorio));
    xml.fecha();  // evento

    DocumentoGerado documento;
    documento.chave = chave;
    // Drawn once and stored in two places: the returned protocolo and retEvento's nProt.
    documento.protocolo = sorteiaProtocolo(aleatorio, cUF, data);
    xml.abre("retEvento").atributo("versao", "1.00");
    xml.abre("infEvento");
    xml.elemento("tpAmb", kAmbiente);
    xml.elemento("verAplic", kVersaoAplicativo);
    xml.elemento("cOrgao", cUF);
    xml.elemento("cStat", "135");
    xml.elemento("xMotivo", "Evento registrado e vinculado a NF-e");
    xml.elemento("chNFe", chave);
    xml.elemento("tpEvento", tipo.tipo);
    xml.elemento("xEvento", tipo.registrado);
    xml.elemento("nSeqEvento", sequencia);
    // Registration is placed one minute after dhEvento.
    xml.elemento("dhRegEvento", dataHora(minutosDepois(momento, 1)));
    xml.elemento("nProt", documento.protocolo);
    // Closes the inner infEvento and then retEvento.
    xml.fecha().fecha();
    xml.fecha();  // procEventoNFe

    // conclui throws if any abre above lacks its fecha.
    documento.xml = xml.conclui();
    return documento;
}

// The key says the month of issue; an event falls in it unless told otherwise.
std::chrono::year_month_day dataEvento(Aleatorio& aleatorio, const OpcoesEvento& opcoes) {
    if (opcoes.data) return *opcoes.data;
    const auto& chave = opcoes.chaveNFe;
    // For example, a key starting "352405" gives ano 2024 and mes 5. Only the month is
    // range-checked.
    const int ano = 2000 + (chave[2] - '0') * 10 + (chave[3] - '0');
    const unsigned mes = static_cast<unsigned>((chave[4] - '0') * 10 + (chave[5] - '0'));
    if (mes < 1 || mes > 12) throw std::invalid_argument("mês da chave inválido: " + chave);
    // Days are capped at 28 so that every month yields a valid date.
    return std::chrono::year{ano} / std::chrono::month{mes} /
           std::chrono::day{static_cast<unsigned>(aleatorio.entre(1, 28))};
}

}  // namespace

DocumentoGerado GeradorDocumentos::geraCancelamento(const OpcoesEvento& opcoes) {
    validaOpcoes(opcoes);
    const auto data = dataEvento(aleatorio_, opcoes);
    // A cancellation must quote the note's protocol. When none is given, one is drawn from the
    // key's state code and the event date. This draw comes before evento's own draws, so it shifts
    // what they produce.
    const std::string protocoloNFe =
        opcoes.protocoloNFe.empty()
            ? sorteiaProtocolo(aleatorio_, opcoes.chaveNFe.substr(0, 2), data)
            : opcoes.protocoloNFe;
    // The lambda captures protocoloNFe by reference. That works because evento calls it before
    // returning.
    return evento(aleatorio_, opcoes, {"110111", "Cancelamento registrado"}, data,
                  [&](EscritorXml& xml) {
                      xml.elemento("descEvento", "Cancelamento");
                      xml.elemento("nProt", protocoloNFe);
                      xml.elemento("xJust", "Pedido cancelado pelo cliente antes da entrega.");
                  });
}

DocumentoGerado GeradorDocumentos::geraCartaCorrecao(const OpcoesEvento& opcoes) {
    validaOpcoes(opcoes);
    const auto data = dataEvento(aleatorio_, opcoes);
    // The stock text contains "&", which the writer escapes as &amp;. Only a caller-supplied
    // correcao goes through the 15-to-1000 length check.
    const std::string correcao = opcoes.correcao.empty()
                                     ? "Endereço de entrega: Rua das Flores, 120 - fundos & doca 3."
                                     : opcoes.correcao;
    return evento(aleatorio_, opcoes, {"110110", "Carta de Correção registrada"}, data,
                  [&](EscritorXml& xml) {
                      xml.elemento("descEvento", "Carta de Correção");
                      xml.elemento("xCorrecao", correcao);
                      xml.elemento("xCondUso", kCondicaoUso);
                  });
}

}  // namespace fiscora::gerador
