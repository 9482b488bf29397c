#pragma once
// The SOAP 1.2 framing of the NF-e 4.00 and CT-e 4.00 services: document/
// literal, no SOAP header, the message element inside a wrapper of the
// operation's namespace, the action in the Content-Type.

#include <string>
#include <string_view>

namespace fiscora {

inline constexpr std::string_view kEspacoSoap12 = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr std::string_view kEspacoNFe = "http://www.portalfiscal.inf.br/nfe";
inline constexpr std::string_view kEspacoCTe = "http://www.portalfiscal.inf.br/cte";

struct OperacaoSoap {
    std::string_view espacoNomes;    // http://www.portalfiscal.inf.br/<nfe|cte>/wsdl/<Operation>
    std::string_view metodo;         // the action's last part
    std::string_view elementoDados;  // nfeDadosMsg or cteDadosMsg
    // The element around elementoDados, empty when the data element sits
    // directly in the Body (only the distribution has one).
    std::string_view envoltorio;
    std::string_view retorno;  // local name of the answer's message element

    std::string acao() const;
};

inline constexpr OperacaoSoap kOperacaoConsultaNFe{
    "http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4", "nfeConsultaNF", "nfeDadosMsg",
    "", "retConsSitNFe"};
inline constexpr OperacaoSoap kOperacaoRecepcaoEventoNFe{
    "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4", "nfeRecepcaoEvento",
    "nfeDadosMsg", "", "retEnvEvento"};
inline constexpr OperacaoSoap kOperacaoDistribuicaoNFe{
    "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe", "nfeDistDFeInteresse",
    "nfeDadosMsg", "nfeDistDFeInteresse", "retDistDFeInt"};
inline constexpr OperacaoSoap kOperacaoConsultaCTe{
    "http://www.portalfiscal.inf.br/cte/wsdl/CTeConsultaV4", "cteConsultaCT", "cteDadosMsg", "",
    "retConsSitCTe"};

// The message without an XML declaration, byte-order mark or blanks around
// it: SEFAZ refuses anything between the tags, and the message goes inside
// the envelope as it is (a signed event must keep its bytes).
std::string_view mensagemNua(std::string_view mensagem);

// The whole request document.
std::string montaEnvelopeSoap12(const OperacaoSoap& operacao, std::string_view mensagem);

// "application/soap+xml; charset=utf-8; action=\"<ns>/<method>\"".
std::string tipoConteudoSoap12(const OperacaoSoap& operacao);

}  // namespace fiscora
