#include <gtest/gtest.h>

#include <string>

#include "fiscal/xml_seguro.h"
#include "sefaz/envelope_soap.h"
#include "sefaz/erro_soap.h"
#include "sefaz/resposta_soap.h"

namespace fiscora {
namespace {

constexpr const char* kConsSit =
    R"(<consSitNFe xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><tpAmb>2</tpAmb>)"
    "<xServ>CONSULTAR</xServ><chNFe>43240111222333000181550010000001101000000111</chNFe>"
    "</consSitNFe>";

TEST(EnvelopeSoap, Soap12SemCabecalhoComAMensagemNoEnvoltorioDaOperacao) {
    const std::string envelope = montaEnvelopeSoap12(kOperacaoConsultaNFe, kConsSit);
    EXPECT_EQ(
        envelope,
        R"(<?xml version="1.0" encoding="utf-8"?>)"
        R"(<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope"><soap:Body>)"
        R"(<nfeDadosMsg xmlns="http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4">)" +
            std::string(kConsSit) + "</nfeDadosMsg></soap:Body></soap:Envelope>");
    EXPECT_EQ(tipoConteudoSoap12(kOperacaoConsultaNFe),
              "application/soap+xml; charset=utf-8; "
              "action=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4/"
              "nfeConsultaNF\"");
}

TEST(EnvelopeSoap, DistribuicaoTemDoisNiveisNoEspacoDaOperacao) {
    const DocumentoXml doc =
        DocumentoXml::analisa(montaEnvelopeSoap12(kOperacaoDistribuicaoNFe, "<distDFeInt/>"));
    const NoXml externo = doc.raiz().filho("Body/nfeDistDFeInteresse");
    ASSERT_TRUE(externo);
    EXPECT_EQ(externo.espacoNomes(), "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe");
    const NoXml dados = externo.filho("nfeDadosMsg");
    ASSERT_TRUE(dados);
    EXPECT_EQ(dados.espacoNomes(), externo.espacoNomes());
    EXPECT_TRUE(dados.filho("distDFeInt"));
}

TEST(EnvelopeSoap, CTeUsaCteDadosMsgEAcaoDoCTe) {
    const std::string envelope = montaEnvelopeSoap12(kOperacaoConsultaCTe, "<consSitCTe/>");
    EXPECT_NE(envelope.find(
                  R"(<cteDadosMsg xmlns="http://www.portalfiscal.inf.br/cte/wsdl/CTeConsultaV4">)"),
              std::string::npos);
    EXPECT_EQ(kOperacaoConsultaCTe.acao(),
              "http://www.portalfiscal.inf.br/cte/wsdl/CTeConsultaV4/cteConsultaCT");
    EXPECT_EQ(kOperacaoRecepcaoEventoNFe.acao(),
              "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4/nfeRecepcaoEvento");
}

TEST(EnvelopeSoap, DeclaracaoEBrancosEmVoltaDaMensagemSaem) {
    // SEFAZ refuses a declaration inside the body and blanks between tags.
    const std::string comDeclaracao =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n  " + std::string(kConsSit) +
        "\n";
    EXPECT_EQ(mensagemNua(comDeclaracao), kConsSit);
    const std::string envelope = montaEnvelopeSoap12(kOperacaoConsultaNFe, comDeclaracao);
    EXPECT_EQ(envelope.find("<?xml", 5), std::string::npos);
    EXPECT_EQ(envelope.find('\n'), std::string::npos);
}

// --- answers ----------------------------------------------------------------

std::string envelope12(const std::string& corpo) {
    return R"(<?xml version="1.0" encoding="utf-8"?><env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope"><env:Body>)" +
           corpo + "</env:Body></env:Envelope>";
}

TEST(RespostaSoap, AchaORetornoPeloNomeLocalSobOBody) {
    const RetornoSoap r = RetornoSoap::analisa(
        envelope12(
            R"(<nfeResultMsg xmlns="http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4">)"
            R"(<retConsSitNFe xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><cStat>217</cStat></retConsSitNFe>)"
            "</nfeResultMsg>"),
        "retConsSitNFe");
    EXPECT_EQ(r.retorno().texto("cStat"), "217");
    EXPECT_EQ(
        r.xml(),
        R"(<retConsSitNFe xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><cStat>217</cStat></retConsSitNFe>)");
}

TEST(RespostaSoap, ESolitarioViraEntidadeEAsEntidadesFicam) {
    const RetornoSoap r = RetornoSoap::analisa(
        envelope12(
            "<retConsSitNFe><xMotivo>A & B &amp; C &#233; &lt;x&gt; &</xMotivo></retConsSitNFe>"),
        "retConsSitNFe");
    EXPECT_EQ(r.retorno().texto("xMotivo"), "A & B & C \xC3\xA9 <x> &");
}

TEST(RespostaSoap, Iso88591DeclaradoOuNao) {
    const std::string declarado =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><soap:Envelope "
        "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><retConsSitNFe>"
        "<xMotivo>Rejei\xE7\xE3o</xMotivo></retConsSitNFe></soap:Body></soap:Envelope>";
    EXPECT_EQ(RetornoSoap::analisa(declarado, "retConsSitNFe").retorno().texto("xMotivo"),
              "Rejei\xC3\xA7\xC3\xA3o");
    const std::string semDeclaracao =
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
        "<retConsSitNFe><xMotivo>Rejei\xE7\xE3o</xMotivo></retConsSitNFe></soap:Body>"
        "</soap:Envelope>";
    EXPECT_EQ(RetornoSoap::analisa(semDeclaracao, "retConsSitNFe").retorno().texto("xMotivo"),
              "Rejei\xC3\xA7\xC3\xA3o");
}

TEST(RespostaSoap, Soap11TambemEAceito) {
    const std::string corpo =
        R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>)"
        R"(<retEnvEvento><cStat>128</cStat></retEnvEvento></s:Body></s:Envelope>)";
    EXPECT_EQ(RetornoSoap::analisa(corpo, "retEnvEvento").retorno().texto("cStat"), "128");
}

struct CasoFalha {
    const char* nome;
    std::string corpo;
    FalhaSoap falha;
    const char* trecho;  // must appear in the message
};

TEST(RespostaSoap, FalhasViramErroSoapComOMotivo) {
    const CasoFalha casos[] = {
        {"fault 1.2",
         envelope12("<env:Fault><env:Code><env:Value>env:Receiver</env:Value></env:Code>"
                    "<env:Reason><env:Text xml:lang=\"en\">Server was unable to process request."
                    "</env:Text></env:Reason></env:Fault>"),
         FalhaSoap::Fault, "Server was unable to process request. (env:Receiver)"},
        {"fault 1.1",
         R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><s:Fault>)"
         "<faultcode>s:Client</faultcode><faultstring>Unable to handle request without a valid "
         "action parameter.</faultstring></s:Fault></s:Body></s:Envelope>",
         FalhaSoap::Fault, "without a valid action parameter"},
        {"sem o retorno", envelope12("<outra/>"), FalhaSoap::Resposta, "retConsSitNFe"},
        {"nao e envelope", "<retConsSitNFe><cStat>100</cStat></retConsSitNFe>", FalhaSoap::Resposta,
         "envelope SOAP"},
        {"html", "<html><body>Erro</body>", FalhaSoap::Resposta, "ilegível"},
        {"doctype", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" + envelope12("&e;"),
         FalhaSoap::Resposta, "DOCTYPE"},
        {"vazio", "   ", FalhaSoap::Resposta, "vazio"},
    };
    for (const CasoFalha& c : casos) {
        try {
            (void)RetornoSoap::analisa(c.corpo, "retConsSitNFe");
            ADD_FAILURE() << c.nome << ": aceito";
        } catch (const ErroSoap& e) {
            EXPECT_EQ(e.falha(), c.falha) << c.nome;
            EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos)
                << c.nome << ": " << e.what();
        }
    }
}

TEST(RespostaSoap, MotivoDeFaultGiganteECortado) {
    const std::string corpo =
        envelope12("<env:Fault><env:Reason><env:Text>" + std::string(100000, 'x') +
                   "</env:Text></env:Reason></env:Fault>");
    try {
        (void)RetornoSoap::analisa(corpo, "retConsSitNFe");
        FAIL() << "aceito";
    } catch (const ErroSoap& e) {
        EXPECT_LT(std::string(e.what()).size(), 1000U);
    }
}

}  // namespace
}  // namespace fiscora
