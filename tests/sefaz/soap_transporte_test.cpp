// The transport through our HTTPS server: mutual TLS both ways, time-out,
// proxy, HTTP failures. The consultation message is the vehicle; what it
// answers is the business of servico_consulta_protocolo_test.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ambiente_sefaz_teste.h"
#include "support/servidores/proxy_connect_teste.h"
#include "sefaz/erro_soap.h"
#include "sefaz/servico_consulta_protocolo.h"

namespace fiscora::teste {
namespace {

constexpr const char* kChave = "43240111222333000181550010000009001000000907";

class TransporteSoap : public SefazTeste {
protected:
    // The call every test makes, through `cliente`.
    ResultadoConsultaProtocolo consulta(const ClienteSoap& cliente) {
        return consultaProtocoloNFe(cliente, nfe_, enderecos_, kChave);
    }

    // The failure of a call that must fail.
    static ErroSoap falhaDe(const std::function<void()>& chamada) {
        try {
            chamada();
        } catch (const ErroSoap& e) {
            return e;
        }
        ADD_FAILURE() << "a chamada não falhou";
        return ErroSoap(FalhaSoap::Configuracao, "");
    }
};

TEST_F(TransporteSoap, TlsMutuoChegaAoServidorComCertificadoEAcao) {
    const ResultadoConsultaProtocolo r = consulta(*cliente_);
    EXPECT_EQ(r.cStat, "217");  // the server's answer for a key it does not know
    const auto pedidos = servidor_.pedidos();
    ASSERT_EQ(pedidos.size(), 1U);
    const PedidoRecebido& p = pedidos[0];
    EXPECT_NE(p.sujeitoCliente.find("11222333000181"), std::string::npos) << p.sujeitoCliente;
    EXPECT_EQ(p.tipoConteudo,
              "application/soap+xml; charset=utf-8; "
              "action=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4/"
              "nfeConsultaNF\"");
    EXPECT_EQ(p.soapAction,
              "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4/nfeConsultaNF\"");
    EXPECT_EQ(p.raizMensagem, "consSitNFe");
    EXPECT_EQ(p.corpo.find_first_of("\r\n\t"), std::string::npos);
    EXPECT_TRUE(p.schemaVerificado);
    EXPECT_TRUE(p.schemaValido) << p.erroSchema;
}

TEST_F(TransporteSoap, PoliticaDeVersaoDoTls) {
    // LibSSL 4 and 9 pin TLS 1.2; otherwise 1.2 is the floor and the newest
    // both sides know wins.
    ServicoSefaz so12 = nfe_;
    so12.tls = PoliticaTls::SomenteTls12;
    const ClienteSoap cliente12(transporteDe(so12, pkiTeste().caPem),
                                identidadeDe(pkiTeste().cliente));
    (void)consulta(cliente12);
    (void)consulta(*cliente_);
    const auto pedidos = servidor_.pedidos();
    ASSERT_EQ(pedidos.size(), 2U);
    EXPECT_EQ(pedidos[0].versaoTls, "TLSv1.2");
    EXPECT_EQ(pedidos[1].versaoTls, "TLSv1.3");
}

TEST_F(TransporteSoap, CertificadosLegadoEAlfanumericoTambemAutenticam) {
    for (const CertificadoTeste* c : {&pkiTeste().clienteLegado, &pkiTeste().clienteAlfanumerico}) {
        EXPECT_EQ(consulta(*clienteCom(*c)).cStat, "217") << c->cnpj;
    }
    const auto pedidos = servidor_.pedidos();
    ASSERT_EQ(pedidos.size(), 2U);
    EXPECT_NE(pedidos[1].sujeitoCliente.find("12ABC34501DE35"), std::string::npos);
}

TEST_F(TransporteSoap, ServidorRecusaCertificadoDeOutraAutoridadeOuVencido) {
    for (const CertificadoTeste* c : {&pkiTeste().clienteEstranho, &pkiTeste().clienteVencido}) {
        const auto cliente = clienteCom(*c);
        const ErroSoap e = falhaDe([&] { consulta(*cliente); });
        EXPECT_TRUE(e.falha() == FalhaSoap::Tls || e.falha() == FalhaSoap::Conexao)
            << c->cnpj << ": " << e.what();
        EXPECT_EQ(e.statusHttp(), 0);
    }
    EXPECT_TRUE(servidor_.pedidos().empty());
}

TEST(TransporteSoapServidor, ClienteRecusaServidorDeAutoridadeNaoConfiavel) {
    ServidorSefazTeste estranho(opcoesServidor(pkiTeste().servidorEstranho));
    const EnderecosSefaz enderecos(estranho.enderecos());
    const ServicoSefaz nfe = servicoTeste("NFe");
    const ClienteSoap cliente(transporteDe(nfe, pkiTeste().caPem),
                              identidadeDe(pkiTeste().cliente));
    try {
        (void)consultaProtocoloNFe(cliente, nfe, enderecos, kChave);
        FAIL() << "servidor não confiável aceito";
    } catch (const ErroSoap& e) {
        EXPECT_EQ(e.falha(), FalhaSoap::Tls) << e.what();
        EXPECT_NE(std::string(e.what()).find("127.0.0.1"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(estranho.pedidos().empty());
}

TEST(TransporteSoapServidor, ClienteConfereONomeDoServidor) {
    // The certificate names localhost and 127.0.0.1. The same listener
    // reached as the IPv4-mapped IPv6 address is another name for the
    // certificate check, so it must be refused.
    ServidorSefazTeste servidor(opcoesServidor(pkiTeste().servidor));
    ConfigWebServices w;
    w.NFeConsultaProtocolo4 =
        "https://[::ffff:127.0.0.1]:" + std::to_string(servidor.porta()) + "/nfe/consulta";
    const ServicoSefaz nfe = servicoTeste("NFe");
    const ClienteSoap cliente(transporteDe(nfe, pkiTeste().caPem),
                              identidadeDe(pkiTeste().cliente));
    try {
        (void)consultaProtocoloNFe(cliente, nfe, EnderecosSefaz(w), kChave);
        FAIL() << "nome divergente aceito";
    } catch (const ErroSoap& e) {
        if (e.falha() == FalhaSoap::Conexao) GTEST_SKIP() << "sem IPv6 aqui: " << e.what();
        EXPECT_EQ(e.falha(), FalhaSoap::Tls) << e.what();
    }
    EXPECT_TRUE(servidor.pedidos().empty());
}

TEST_F(TransporteSoap, SemArquivoDeAutoridadesOServidorDeTesteNaoEConfiavel) {
    // The system store does not hold our test CA, as it does not hold
    // ICP-Brasil's: verification stays on and fails.
    const ClienteSoap cliente(transporteDe(nfe_, {}), identidadeDe(pkiTeste().cliente));
    EXPECT_EQ(falhaDe([&] { consulta(cliente); }).falha(), FalhaSoap::Tls);
}

TEST_F(TransporteSoap, ArquivoDeAutoridadesAusenteEErroDeConfiguracao) {
    const ClienteSoap cliente(transporteDe(nfe_, "/nao/existe/ca.pem"),
                              identidadeDe(pkiTeste().cliente));
    const ErroSoap e = falhaDe([&] { consulta(cliente); });
    EXPECT_EQ(e.falha(), FalhaSoap::Configuracao);
    EXPECT_NE(std::string(e.what()).find("/nao/existe/ca.pem"), std::string::npos);
    EXPECT_TRUE(servidor_.pedidos().empty());
}

TEST_F(TransporteSoap, SemIdentidadeNadaESaiDaqui) {
    const ClienteSoap cliente(transporteDe(nfe_, pkiTeste().caPem), IdentidadeCertificado{});
    EXPECT_EQ(falhaDe([&] { consulta(cliente); }).falha(), FalhaSoap::Configuracao);
    EXPECT_TRUE(servidor_.pedidos().empty());
}

TEST_F(TransporteSoap, TempoEsgotadoERespeitado) {
    ConfigWebServices w = servidor_.enderecos();
    w.NFeConsultaProtocolo4 = servidor_.endereco("/lento");
    const auto cliente = clienteCom(pkiTeste().cliente, 300);
    const ErroSoap e =
        falhaDe([&] { (void)consultaProtocoloNFe(*cliente, nfe_, EnderecosSefaz(w), kChave); });
    EXPECT_EQ(e.falha(), FalhaSoap::TempoEsgotado) << e.what();
    EXPECT_NE(std::string(e.what()).find("300 ms"), std::string::npos) << e.what();
}

TEST_F(TransporteSoap, RespostasHttpDeErro) {
    struct Caso {
        const char* caminho;
        FalhaSoap falha;
        long status;
        const char* trecho;
    };
    const Caso casos[] = {
        {"/falha", FalhaSoap::Fault, 500, "Server was unable to process request."},
        {"/indisponivel", FalhaSoap::Http, 503, "HTTP 503"},
        {"/nao-existe", FalhaSoap::Fault, 500, "Unknown path"},
    };
    for (const Caso& c : casos) {
        ConfigWebServices w;
        w.NFeConsultaProtocolo4 = servidor_.endereco(c.caminho);
        const ErroSoap e = falhaDe(
            [&] { (void)consultaProtocoloNFe(*cliente_, nfe_, EnderecosSefaz(w), kChave); });
        EXPECT_EQ(e.falha(), c.falha) << c.caminho << ": " << e.what();
        EXPECT_EQ(e.statusHttp(), c.status) << c.caminho;
        EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << e.what();
    }
}

TEST_F(TransporteSoap, ServicoErradoNoEnderecoDaOutraOperacaoERecusadoPelaAcao) {
    // The CT-e message sent to the NF-e path: the host's action check answers
    // with a Fault, as the ASP.NET hosts do.
    ConfigWebServices w;
    w.CTeConsultaV4 = servidor_.endereco("/nfe/consulta");
    const ErroSoap e = falhaDe([&] {
        (void)consultaProtocoloCTe(*cliente_, cte_, EnderecosSefaz(w),
                                   "35240111222333000181570010000006781000000676");
    });
    EXPECT_EQ(e.falha(), FalhaSoap::Fault);
    EXPECT_NE(std::string(e.what()).find("valid action parameter"), std::string::npos);
}

TEST_F(TransporteSoap, SoHttpsEAceito) {
    ConfigWebServices w;
    w.NFeConsultaProtocolo4 = "http://127.0.0.1:" + std::to_string(servidor_.porta()) + "/x";
    const ErroSoap e =
        falhaDe([&] { (void)consultaProtocoloNFe(*cliente_, nfe_, EnderecosSefaz(w), kChave); });
    EXPECT_EQ(e.falha(), FalhaSoap::Configuracao) << e.what();
}

TEST_F(TransporteSoap, ProxyDasConfiguracoesEUsado) {
    ProxyConnectTeste proxy;
    ServicoSefaz comProxy = nfe_;
    comProxy.proxy = ProxySefaz{"127.0.0.1", std::to_string(proxy.porta()), "", ""};
    const ClienteSoap cliente(transporteDe(comProxy, pkiTeste().caPem),
                              identidadeDe(pkiTeste().cliente));
    EXPECT_EQ(consultaProtocoloNFe(cliente, nfe_, enderecos_, kChave).cStat, "217");
    EXPECT_EQ(proxy.tuneis(), 1);
    ASSERT_EQ(proxy.destinos().size(), 1U);
    EXPECT_EQ(proxy.destinos()[0], "127.0.0.1:" + std::to_string(servidor_.porta()));
    EXPECT_EQ(servidor_.pedidos().size(), 1U);
}

TEST_F(TransporteSoap, ProxyComUsuarioESenha) {
    const std::string senha = "s3nh4-do-Proxy";
    ProxyConnectTeste proxy("fiscal", senha);
    ServicoSefaz comProxy = nfe_;
    comProxy.proxy = ProxySefaz{"127.0.0.1", std::to_string(proxy.porta()), "fiscal", senha};
    const ClienteSoap certo(transporteDe(comProxy, pkiTeste().caPem),
                            identidadeDe(pkiTeste().cliente));
    EXPECT_EQ(consultaProtocoloNFe(certo, nfe_, enderecos_, kChave).cStat, "217");
    EXPECT_EQ(proxy.tuneis(), 1);

    // A wrong password: refused by the proxy, and the text for the log
    // names neither the wrong nor the right one.
    comProxy.proxy->senha = "senha-errada-123";
    const ClienteSoap errado(transporteDe(comProxy, pkiTeste().caPem),
                             identidadeDe(pkiTeste().cliente));
    const ErroSoap e =
        falhaDe([&] { (void)consultaProtocoloNFe(errado, nfe_, enderecos_, kChave); });
    EXPECT_EQ(e.falha(), FalhaSoap::Conexao) << e.what();
    EXPECT_EQ(std::string(e.what()).find("senha-errada-123"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find(senha), std::string::npos) << e.what();
    EXPECT_GE(proxy.recusas(), 1);
    EXPECT_EQ(proxy.tuneis(), 1);
    EXPECT_EQ(servidor_.pedidos().size(), 1U);
}

TEST_F(TransporteSoap, ProxyInalcancavelEFalhaDeConexao) {
    int portaLivre = 0;
    {
        ProxyConnectTeste fechado;  // a port that was just free
        portaLivre = fechado.porta();
    }
    ServicoSefaz comProxy = nfe_;
    comProxy.proxy = ProxySefaz{"127.0.0.1", std::to_string(portaLivre), "u", "segredo-xyz"};
    const ClienteSoap cliente(transporteDe(comProxy, pkiTeste().caPem),
                              identidadeDe(pkiTeste().cliente));
    const ErroSoap e = falhaDe([&] { consulta(cliente); });
    EXPECT_EQ(e.falha(), FalhaSoap::Conexao) << e.what();
    EXPECT_EQ(std::string(e.what()).find("segredo-xyz"), std::string::npos);
}

TEST(TransporteSoapConfiguracao, PortaDeProxyInvalidaERecusada) {
    ServicoSefaz s = servicoTeste("NFe");
    s.proxy = ProxySefaz{"127.0.0.1", "80a", "", ""};
    const ClienteSoap cliente(transporteDe(s, pkiTeste().caPem), identidadeDe(pkiTeste().cliente));
    try {
        (void)cliente.envia("https://127.0.0.1:1/x", kOperacaoConsultaNFe, "<a/>");
        FAIL() << "porta inválida aceita";
    } catch (const ErroSoap& e) {
        EXPECT_EQ(e.falha(), FalhaSoap::Configuracao);
    }
}

TEST(TransporteSoapConfiguracao, EnderecoParaLogSemCredenciais) {
    EXPECT_EQ(enderecoParaLog("https://user:pass@host:8443/ws?x=1"), "https://host:8443/ws?x=1");
    EXPECT_EQ(enderecoParaLog("https://host/ws"), "https://host/ws");
}

}  // namespace
}  // namespace fiscora::teste
