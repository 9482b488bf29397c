#include "sefaz/servico_recepcao_evento.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ambiente_sefaz_teste.h"
#include "sefaz/assinatura_xml.h"
#include "sefaz/erro_soap.h"
#include "sefaz/evento_manifestacao.h"
#include "sefaz/validador_schema.h"

namespace fiscora::teste {
namespace {

using namespace std::chrono;

constexpr const char* kChave = "43240111222333000181550010000009001000000907";

DadosManifestacao ciencia() {
    DadosManifestacao d;
    d.tipo = TipoManifestacao::Ciencia;
    d.ambiente = kAmbienteHomologacao;
    d.cnpjCpf = pkiTeste().cliente.cnpj;
    d.chNFe = kChave;
    d.dhEvento = "2024-01-20T10:20:30-03:00";
    return d;
}

TEST(EventoManifestacao, LeiauteDaCiencia) {
    EXPECT_EQ(montaEventoManifestacao(ciencia()),
              R"(<evento xmlns="http://www.portalfiscal.inf.br/nfe" versao="1.00">)"
              R"(<infEvento Id="ID2102104324011122233300018155001000000900100000090701">)"
              "<cOrgao>91</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ>"
              "<chNFe>43240111222333000181550010000009001000000907</chNFe>"
              "<dhEvento>2024-01-20T10:20:30-03:00</dhEvento><tpEvento>210210</tpEvento>"
              "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
              R"(<detEvento versao="1.00"><descEvento>Ciencia da Operacao</descEvento>)"
              "</detEvento></infEvento></evento>");
}

TEST(EventoManifestacao, JustificativaDaOperacaoNaoRealizada) {
    DadosManifestacao d = ciencia();
    d.tipo = TipoManifestacao::NaoRealizada;
    d.nSeqEvento = 2;
    d.xJust = "  Mercadoria devolvida & recusada  ";
    const std::string evento = montaEventoManifestacao(d);
    EXPECT_NE(evento.find(R"(Id="ID2102404324011122233300018155001000000900100000090702")"),
              std::string::npos);
    EXPECT_NE(evento.find("<descEvento>Operacao nao Realizada</descEvento>"
                          "<xJust>Mercadoria devolvida &amp; recusada</xJust>"),
              std::string::npos)
        << evento;
    EXPECT_NE(evento.find("<nSeqEvento>2</nSeqEvento>"), std::string::npos);
}

TEST(EventoManifestacao, DadosQueOLeiauteRecusa) {
    struct Caso {
        const char* nome;
        DadosManifestacao dados;
    };
    auto com = [](auto altera) {
        DadosManifestacao d = ciencia();
        altera(d);
        return d;
    };
    const Caso casos[] = {
        {"não realizada sem justificativa",
         com([](DadosManifestacao& d) { d.tipo = TipoManifestacao::NaoRealizada; })},
        {"justificativa curta", com([](DadosManifestacao& d) {
             d.tipo = TipoManifestacao::NaoRealizada;
             d.xJust = "curta demais";
         })},
        {"justificativa longa", com([](DadosManifestacao& d) {
             d.tipo = TipoManifestacao::Desconhecimento;
             d.xJust = std::string(256, 'a');
         })},
        {"sequência zero", com([](DadosManifestacao& d) { d.nSeqEvento = 0; })},
        {"sequência 100", com([](DadosManifestacao& d) { d.nSeqEvento = 100; })},
        {"data com Z", com([](DadosManifestacao& d) { d.dhEvento = "2024-01-20T13:20:30Z"; })},
        {"data com fração",
         com([](DadosManifestacao& d) { d.dhEvento = "2024-01-20T10:20:30.1-03:00"; })},
        {"chave curta", com([](DadosManifestacao& d) { d.chNFe = "4324"; })},
        {"autor inválido", com([](DadosManifestacao& d) { d.cnpjCpf = "123"; })},
        {"ambiente", com([](DadosManifestacao& d) { d.ambiente = 3; })},
    };
    for (const Caso& c : casos) {
        EXPECT_THROW((void)montaEventoManifestacao(c.dados), ErroSoap) << c.nome;
    }
    // Accents count as one character each: 15 of them are enough.
    DadosManifestacao d = ciencia();
    d.tipo = TipoManifestacao::NaoRealizada;
    d.xJust =
        "\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7"
        "\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7";
    EXPECT_NO_THROW((void)montaEventoManifestacao(d));
}

TEST(EventoManifestacao, DataEHoraNoDeslocamentoPedido) {
    const sys_seconds instante = sys_days{2024y / March / 15} + 13h + 20min + 30s;
    EXPECT_EQ(formataDhEvento(instante, -180min), "2024-03-15T10:20:30-03:00");
    EXPECT_EQ(formataDhEvento(instante, 0min), "2024-03-15T13:20:30+00:00");
    // Crossing midnight backwards, and a half-hour offset.
    EXPECT_EQ(formataDhEvento(sys_days{2024y / January / 1} + 1h, -300min),
              "2023-12-31T20:00:00-05:00");
    EXPECT_EQ(formataDhEvento(instante, 330min), "2024-03-15T18:50:30+05:30");
}

class RecepcaoEvento : public SefazTeste {
protected:
    RecepcaoEvento() : SefazTeste(true) {}

    std::string eventoAssinado(const DadosManifestacao& d) const {
        return assinaEventoManifestacao(d, identidadeDe(pkiTeste().cliente));
    }
};

TEST_F(RecepcaoEvento, CienciaAssinadaEVerificadaPeloServidor) {
    const std::string evento = eventoAssinado(ciencia());
    const ResultadoEvento r = enviaEventoNFe(*cliente_, nfe_, enderecos_, evento, "20240120001");
    EXPECT_EQ(r.cStatLote, "128");
    EXPECT_EQ(r.idLote, "20240120001");
    ASSERT_TRUE(r.temRetEvento);
    EXPECT_EQ(r.cStat, "135");
    EXPECT_EQ(r.chNFe, kChave);
    EXPECT_EQ(r.tpEvento, "210210");
    EXPECT_EQ(r.nProt, "891240000000135");
    EXPECT_EQ(r.dhRegEvento, "2024-01-20T10:30:00-03:00");

    const auto pedidos = servidor_.pedidos();
    ASSERT_EQ(pedidos.size(), 1U);
    const PedidoRecebido& p = pedidos[0];
    EXPECT_EQ(p.raizMensagem, "envEvento");
    EXPECT_TRUE(p.assinaturaValida) << p.erroAssinatura;
    EXPECT_TRUE(p.xmlsec1Verificado);
    EXPECT_TRUE(p.xmlsec1Valido);
    EXPECT_TRUE(p.schemaValido) << p.erroSchema;
    // The signed event travels byte for byte.
    EXPECT_NE(p.mensagem.find(mensagemNua(evento)), std::string::npos);

    // What is kept: procEventoNFe, valid for its schema.
    const std::string proc = montaProcEventoNFe(evento, r.xmlRetEvento);
    EXPECT_EQ(DocumentoXml::analisa(proc).raiz().texto("retEvento/infEvento/nProt"), r.nProt);
    EXPECT_TRUE(
        validaMensagemSchema(proc, pastaSchemasOficiais() / "NFe", "procConfRecebtoNFe_v1.00.xsd"));
}

TEST_F(RecepcaoEvento, EventoAlteradoDepoisDeAssinadoERecusado) {
    std::string evento = eventoAssinado(ciencia());
    const auto pos = evento.find("10:20:30");
    ASSERT_NE(pos, std::string::npos);
    evento.replace(pos, 8, "10:20:31");
    const ResultadoEvento r = enviaEventoNFe(*cliente_, nfe_, enderecos_, evento, "1");
    EXPECT_EQ(r.cStatLote, "128");
    EXPECT_EQ(r.cStat, "297");
    EXPECT_EQ(r.nProt, "");
    const auto pedidos = servidor_.pedidos();
    ASSERT_EQ(pedidos.size(), 1U);
    EXPECT_FALSE(pedidos[0].assinaturaValida);
    EXPECT_FALSE(pedidos[0].xmlsec1Valido);
}

TEST_F(RecepcaoEvento, LoteRecusado) {
    servidor_.respostaEvento(dadoTeste("retEnvEvento-252-lote-recusado.xml"));
    const ResultadoEvento r =
        enviaEventoNFe(*cliente_, nfe_, enderecos_, eventoAssinado(ciencia()), "1");
    EXPECT_EQ(r.cStatLote, "252");
    EXPECT_NE(r.xMotivoLote.find("Ambiente informado diverge"), std::string::npos);
    EXPECT_FALSE(r.temRetEvento);
    EXPECT_EQ(r.cStat, "");
    EXPECT_EQ(DocumentoXml::analisa(r.xmlRetorno).raiz().nomeLocal(), "retEnvEvento");
}

TEST_F(RecepcaoEvento, EventoRejeitadoNaAmostra) {
    FISCORA_PULA_SEM_AMOSTRAS();
    servidor_.respostaEvento(amostra("responses/oca-retEnvEvento-nfe_cce_rejeitada.xml"));
    const ResultadoEvento r =
        enviaEventoNFe(*cliente_, nfe_, enderecos_, eventoAssinado(ciencia()), "1");
    EXPECT_EQ(r.cStatLote, "128");
    EXPECT_EQ(r.cStat, "573");
    EXPECT_EQ(r.tpEvento, "110110");
}

TEST_F(RecepcaoEvento, EventoSemAssinaturaOuLoteInvalidoNaoSai) {
    const std::string semAssinatura = montaEventoManifestacao(ciencia());
    const struct {
        std::string evento;
        const char* lote;
    } casos[] = {
        {semAssinatura, "1"},
        {eventoAssinado(ciencia()), "1234567890123456"},
        {eventoAssinado(ciencia()), "12a"},
        {"<envEvento/>", "1"},
        {"não é xml", "1"},
    };
    for (const auto& c : casos) {
        try {
            (void)enviaEventoNFe(*cliente_, nfe_, enderecos_, c.evento, c.lote);
            ADD_FAILURE() << c.lote;
        } catch (const ErroSoap& e) {
            EXPECT_EQ(e.falha(), FalhaSoap::Configuracao) << e.what();
        }
    }
    EXPECT_TRUE(servidor_.pedidos().empty());
}

TEST(SchemaDoLote, CadaTipoDeEventoComOSeu) {
    EXPECT_EQ(schemaEnvEvento("210200"), "envConfRecebto_v1.00.xsd");
    EXPECT_EQ(schemaEnvEvento("210240"), "envConfRecebto_v1.00.xsd");
    EXPECT_EQ(schemaEnvEvento("110111"), "envEventoCancNFe_v1.00.xsd");
    EXPECT_EQ(schemaEnvEvento("110110"), "envCCe_v1.00.xsd");
    EXPECT_EQ(schemaEnvEvento("110140"), "envEvento_v1.00.xsd");
}

}  // namespace
}  // namespace fiscora::teste
