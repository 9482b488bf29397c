/*
 * Builds the SOAP 1.2 request for a SEFAZ operation. mensagemNua trims the caller's message,
 * montaEnvelopeSoap12 places it inside the operation's elements, and tipoConteudoSoap12 carries
 * acao() in the Content-Type.
 */
#include "sefaz/envelope_soap.h"

namespace fiscora {

// Example: kOperacaoConsultaNFe gives ".../NFeConsultaProtocolo4/nfeConsultaNF".
std::string OperacaoSoap::acao() const {
    std::string r(espacoNomes);
    r += '/';
    r += metodo;
    return r;
}

// Returns a view into the caller's text, which must outlive it; an all-blank message, or a
// declaration with no closing "?>", gives an empty view.
std::string_view mensagemNua(std::string_view mensagem) {
    constexpr std::string_view brancos = " \t\r\n";
    if (mensagem.substr(0, 3) == "\xEF\xBB\xBF") mensagem.remove_prefix(3);
    auto inicio = mensagem.find_first_not_of(brancos);
    if (inicio == std::string_view::npos) return {};
    mensagem.remove_prefix(inicio);
    if (mensagem.substr(0, 5) == "<?xml") {
        const auto fim = mensagem.find("?>");
        mensagem = fim == std::string_view::npos ? std::string_view() : mensagem.substr(fim + 2);
        inicio = mensagem.find_first_not_of(brancos);
        if (inicio == std::string_view::npos) return {};
        mensagem.remove_prefix(inicio);
    }
    const auto fim = mensagem.find_last_not_of(brancos);
    return mensagem.substr(0, fim + 1);
}

std::string montaEnvelopeSoap12(const OperacaoSoap& operacao, std::string_view mensagem) {
    std::string r = R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap=")";
    r += kEspacoSoap12;
    r += R"("><soap:Body>)";
    // With a wrapper the namespace is declared on the wrapper and the data element inherits it;
    // without one it is declared on the data element itself.
    if (!operacao.envoltorio.empty()) {
        r += '<';
        r += operacao.envoltorio;
        r += R"( xmlns=")";
        r += operacao.espacoNomes;
        r += R"("><)";
        r += operacao.elementoDados;
        r += '>';
    } else {
        r += '<';
        r += operacao.elementoDados;
        r += R"( xmlns=")";
        r += operacao.espacoNomes;
        r += R"(">)";
    }
    r += mensagemNua(mensagem);
    r += "</";
    r += operacao.elementoDados;
    r += '>';
    if (!operacao.envoltorio.empty()) {
        r += "</";
        r += operacao.envoltorio;
        r += '>';
    }
    r += "</soap:Body></soap:Envelope>";
    return r;
}

std::string tipoConteudoSoap12(const OperacaoSoap& operacao) {
    return "application/soap+xml; charset=utf-8; action=\"" + operacao.acao() + "\"";
}

}  // namespace fiscora
