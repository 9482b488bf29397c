/*
 * Tests the NF-e and CT-e protocol consultation against a SOAP test server. The fixture's SetUp
 * registers an answer per access key from a table of cases. Each consultation sends consSitNFe or
 * consSitCTe through the fixture's client and turns the answer into a ResultadoConsultaProtocolo
 * holding cStat, nProt, xMotivo, its events and the retConsSit XML. Cases built on shared samples
 * are skipped when those samples are absent, so the number of requests follows the cases actually
 * run. Other tests cover the exact message layout, keys and schema errors refused before anything
 * is sent, ISO-8859-1 answers, and the importers' consultaProtocolo operation through a
 * ConsultaSefaz adapter.
 */
#include "sefaz/servico_consulta_protocolo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ambiente_sefaz_teste.h"
#include "intake/consulta_protocolo.h"
#include "sefaz/erro_soap.h"
#include "support/prompt_gravado.h"

namespace fiscora::teste {
namespace {

// One event expected in a result, compared field by field at the same index as the result's
// events.
struct EventoEsperado {
    const char* tpEvento;
    const char* cStat;
    const char* nProt;
    const char* dhRegEvento;
};

struct CasoConsulta {
    const char* nome;
    // samples/<arquivo> of the shared data, or dados/<arquivo> of ours.
    bool compartilhado;
    const char* arquivo;
    // Picks the CT-e call and the CT-e element names instead of the NF-e ones.
    bool cte;
    const char* chave;
    const char* cStat;
    const char* nProt;
    // The expected events in the order the result lists them. An empty vector means the result
    // must have no events.
    std::vector<EventoEsperado> eventos;
    // Text that must appear somewhere in xMotivo. The empty string in the CT-e case with events
    // matches any xMotivo.
    const char* trechoMotivo;
};

const std::vector<CasoConsulta>& casos() {
    // A function-local static, built on the first call and shared by SetUp and the tests. Each key
    // appears once, so no answer registered in SetUp replaces another.
    static const std::vector<CasoConsulta> c = {
        {"NF-e autorizada, evento não vinculado",
         true,
         "responses/unimake-retConsSitNFe4.xml",
         false,
         "31221207400075000109550090000001674971270730",
         "100",
         "131220147481762",
         {{"110140", "136", "891220014959593", "2022-12-12T09:19:05-03:00"}},
         "Autorizado"},
        {"NF-e autorizada, resposta em SOAP 1.1",
         true,
         "responses/oca-retConsSitNFe-autorizado.xml",
         false,
         "26200124494200000106550010000010111352744151",
         "100",
         "126200000020426",
         {},
         "Autorizado"},
        {"NF-e cancelada com o evento de cancelamento",
         true,
         "responses/unimake-retConsSitNFe2.xml",
         false,
         "31220807400075000109550090000001391343361946",
         "101",
         "131220146814773",
         {{"110111", "135", "131220146814780", "2022-08-24T16:30:54-03:00"}},
         "Cancelamento"},
        {"NF-e denegada",
         false,
         "retConsSitNFe-110-denegada.xml",
         false,
         "43240111222333000181550010000001101000000111",
         "110",
         "143240000001101",
         {},
         "Denegado"},
        {"NF-e fora da base",
         true,
         "responses/oca-retConsSitNFe-nao_consta_na_base.xml",
         false,
         "42230675277525000259550010000364481754015406",
         "217",
         "",
         {},
         "nao consta"},
        {"NF-e com chave antiga",
         false,
         "retConsSitNFe-526-chave-antiga.xml",
         false,
         "43240111222333000181550010000005261000000520",
         "526",
         "",
         {},
         "6 meses"},
        {"NF-e com consumo indevido",
         false,
         "retConsSitNFe-656-consumo-indevido.xml",
         false,
         "43240111222333000181550010000006561000000657",
         "656",
         "",
         {},
         "1 hora para efetuar nova consulta) & bloqueio"},
        {"CT-e autorizado com eventos",
         true,
         "responses/unimake-4_00_retConsSitCTe.xml",
         true,
         "31220911452823000174570010000031541000031546",
         "100",
         "131221326140680",
         {{"310610", "135", "131221326148060", "2022-09-01T09:49:57-03:00"},
          {"110110", "135", "131221326410887", "2022-09-01T14:47:43-03:00"}},
         ""},
        {"CT-e com consumo indevido",
         false,
         "retConsSitCTe-678-consumo-indevido.xml",
         true,
         "35240111222333000181570010000006781000000676",
         "678",
         "",
         {},
         "Consumo Indevido"},
        {"CT-e com chave antiga",
         false,
         "retConsSitCTe-731-chave-antiga.xml",
         true,
         "35230511222333000181570010000007311000000732",
         "731",
         "",
         {},
         "muito antiga"},
    };
    return c;
}

class ConsultaProtocolo : public SefazTeste {
protected:
    // Programs the server with every case whose fixture is here.
    void SetUp() override {
        // Every case that will run gets its answer registered under its key before the test body
        // starts. Cases on shared samples are skipped without them, exactly as the test below
        // skips them.
        for (const CasoConsulta& c : casos()) {
            if (c.compartilhado && !temAmostras()) continue;
            servidor_.respostaConsulta(c.chave,
                                       c.compartilhado ? amostra(c.arquivo) : dadoTeste(c.arquivo));
        }
    }

    ResultadoConsultaProtocolo consulta(const CasoConsulta& c) {
        // The choice between the CT-e and the NF-e call follows c.cte. Both use the fixture's
        // client and addresses with the matching service.
        return c.cte ? consultaProtocoloCTe(*cliente_, cte_, enderecos_, c.chave)
                     : consultaProtocoloNFe(*cliente_, nfe_, enderecos_, c.chave);
    }
};

TEST_F(ConsultaProtocolo, CadaSituacaoChegaAoResultado) {
    // Counts only the cases actually run, so the request count checked at the end matches them.
    int feitos = 0;
    for (const CasoConsulta& c : casos()) {
        if (c.compartilhado && !temAmostras()) continue;
        SCOPED_TRACE(c.nome);
        const ResultadoConsultaProtocolo r = consulta(c);
        ++feitos;
        EXPECT_EQ(r.cStat, c.cStat);
        EXPECT_EQ(r.nProt, c.nProt);
        EXPECT_NE(r.xMotivo.find(c.trechoMotivo), std::string::npos) << r.xMotivo;
        // ASSERT ends this case when the event counts differ, which keeps the indexing below in
        // range.
        ASSERT_EQ(r.eventos.size(), c.eventos.size());
        for (std::size_t i = 0; i < c.eventos.size(); ++i) {
            EXPECT_EQ(r.eventos[i].tpEvento, c.eventos[i].tpEvento);
            EXPECT_EQ(r.eventos[i].cStat, c.eventos[i].cStat);
            EXPECT_EQ(r.eventos[i].nProt, c.eventos[i].nProt);
            EXPECT_EQ(r.eventos[i].dhRegEvento, c.eventos[i].dhRegEvento);
            // The event whole, readable on its own.
            const DocumentoXml evento = DocumentoXml::analisa(r.eventos[i].xml);
            EXPECT_EQ(evento.raiz().nomeLocal(), c.cte ? "procEventoCTe" : "procEventoNFe");
            EXPECT_EQ(evento.raiz().texto(c.cte ? "retEventoCTe/infEvento/nProt"
                                                : "retEvento/infEvento/nProt"),
                      c.eventos[i].nProt);
        }
        // What is stored is the retConsSit element, readable on its own.
        const DocumentoXml guardado = DocumentoXml::analisa(r.xmlRetorno);
        EXPECT_EQ(guardado.raiz().nomeLocal(), c.cte ? "retConsSitCTe" : "retConsSitNFe");
        EXPECT_EQ(guardado.raiz().texto("cStat"), c.cStat);
    }
    if (!temAmostras()) std::cout << "amostras ausentes: só os casos com dados próprios\n";
    const auto pedidos = servidor_.pedidos();
    // Exactly one request per case run, so no consultation was sent twice.
    ASSERT_EQ(pedidos.size(), static_cast<std::size_t>(feitos));
    for (const PedidoRecebido& p : pedidos) {
        EXPECT_TRUE(p.raizMensagem == "consSitNFe" || p.raizMensagem == "consSitCTe");
        // The server checked each request against its schema and reports any error text.
        EXPECT_TRUE(p.schemaValido) << p.erroSchema;
    }
}

TEST_F(ConsultaProtocolo, ProtocoloDoCancelamentoLegado) {
    FISCORA_PULA_SEM_AMOSTRAS();
    const char* chave = "26200124494200000106550010000010111352744151";
    // Registered here rather than in SetUp, because this key already has the authorized answer
    // from the table and this test needs the cancelled one.
    servidor_.respostaConsulta(chave, amostra("responses/oca-retConsSitNFe-cancelado.xml"));
    const ResultadoConsultaProtocolo r = consultaProtocoloNFe(*cliente_, nfe_, enderecos_, chave);
    // A cancelled note with an empty nProt. The cancellation protocol comes back separately in
    // nProtCancelamentoLegado.
    EXPECT_EQ(r.cStat, "101");
    EXPECT_EQ(r.nProt, "");
    EXPECT_EQ(r.nProtCancelamentoLegado, "143060000295038");
}

TEST_F(ConsultaProtocolo, MensagemSegueOLeiaute) {
    // The second argument becomes tpAmb: 2 for the NF-e message and 1 for the CT-e one. Each
    // message has its own namespace, version 4.00, xServ CONSULTAR and the key element.
    EXPECT_EQ(montaConsSitNFe("43240111222333000181550010000001101000000111", 2),
              R"(<consSitNFe xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00">)"
              "<tpAmb>2</tpAmb><xServ>CONSULTAR</xServ>"
              "<chNFe>43240111222333000181550010000001101000000111</chNFe></consSitNFe>");
    EXPECT_EQ(montaConsSitCTe("35240111222333000181570010000006781000000676", 1),
              R"(<consSitCTe xmlns="http://www.portalfiscal.inf.br/cte" versao="4.00">)"
              "<tpAmb>1</tpAmb><xServ>CONSULTAR</xServ>"
              "<chCTe>35240111222333000181570010000006781000000676</chCTe></consSitCTe>");
}

TEST_F(ConsultaProtocolo, ChaveMalformadaNaoSai) {
    // Each key is refused as a configuration failure: one too short, one carrying markup, one with
    // a space.
    for (const char* chave : {"4324", "43240111222333000181550010000001101000000111</chNFe>",
                              "43240111222333000181550010000001101000000 11"}) {
        try {
            (void)consultaProtocoloNFe(*cliente_, nfe_, enderecos_, chave);
            ADD_FAILURE() << chave;
        } catch (const ErroSoap& e) {
            EXPECT_EQ(e.falha(), FalhaSoap::Configuracao);
        }
    }
    // Nothing was sent for any of the three keys.
    EXPECT_TRUE(servidor_.pedidos().empty());
}

TEST_F(ConsultaProtocolo, MensagemForaDoSchemaNaoSai) {
    // Letters are allowed in a key only where the CNPJ is (the alphanumeric
    // CNPJ); one in the number passes our shape check but not the schema:
    // refused here, never sent.
    const char* chave = "43240111222333000181550010000A09001000000907";
    try {
        (void)consultaProtocoloNFe(*cliente_, nfe_, enderecos_, chave);
        FAIL() << "enviada";
    } catch (const ErroSoap& e) {
        EXPECT_EQ(e.falha(), FalhaSoap::Schema);
        // The schema error names the XSD that rejected the message.
        EXPECT_NE(std::string(e.what()).find("consSitNFe_v4.00.xsd"), std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(servidor_.pedidos().empty());

    // Without the schema folder the client sends it, and the server's own
    // validation answers 215 as SEFAZ would.
    ServicoSefaz semSchemas = nfe_;
    semSchemas.pastaSchemas.clear();
    const ResultadoConsultaProtocolo r =
        consultaProtocoloNFe(*cliente_, semSchemas, enderecos_, chave);
    EXPECT_EQ(r.cStat, "215");
    ASSERT_EQ(servidor_.pedidos().size(), 1U);
    // The server's own check flags the message that local validation would have stopped.
    EXPECT_FALSE(servidor_.pedidos()[0].schemaValido);
}

TEST_F(ConsultaProtocolo, RespostaEmIso88591) {
    const char* chave = "43240111222333000181550010000009001000000907";
    // The answer declares ISO-8859-1, so single Latin-1 bytes such as \xE7 must come back in
    // xMotivo as their two-byte UTF-8 form, \xC3\xA7.
    servidor_.tipoConteudoResposta("application/soap+xml; charset=iso-8859-1");
    servidor_.respostaConsulta(
        chave,
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
        "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
        "<tpAmb>2</tpAmb><verAplic>X</verAplic><cStat>217</cStat>"
        "<xMotivo>Rejei\xE7\xE3o: NF-e n\xE3o consta na base de dados da SEFAZ</xMotivo>"
        "<cUF>43</cUF><dhRecbto>2024-01-20T10:00:00-03:00</dhRecbto><chNFe>" +
            std::string(chave) + "</chNFe></retConsSitNFe>");
    const ResultadoConsultaProtocolo r = consultaProtocoloNFe(*cliente_, nfe_, enderecos_, chave);
    EXPECT_EQ(r.xMotivo,
              "Rejei\xC3\xA7\xC3\xA3o: NF-e n\xC3\xA3o consta na base de dados da SEFAZ");
}

// The importers' consultation over the interface they know, with our calls
// behind it: what an adapter of the program would be.
class ConsultaPeloServidor final : public ConsultaSefaz {
public:
    // Holds only references. The client, services and addresses must outlive the adapter, as the
    // fixture's members do here.
    ConsultaPeloServidor(const ClienteSoap& cliente, const ServicoSefaz& nfe,
                         const ServicoSefaz& cte, const EnderecosSefaz& enderecos)
        : cliente_(cliente), nfe_(nfe), cte_(cte), enderecos_(enderecos) {}

    std::string consultaNFe(std::string_view chave, std::string_view uf,
                            std::string_view /*cnpjCertificado*/) override {
        // The UF is passed on and the certificate CNPJ is ignored. Only xmlRetorno goes back to
        // the caller.
        return consultaProtocoloNFe(cliente_, nfe_, enderecos_, chave, uf).xmlRetorno;
    }
    std::string consultaCTe(std::string_view chave, std::string_view uf,
                            std::string_view /*cnpjCertificado*/) override {
        return consultaProtocoloCTe(cliente_, cte_, enderecos_, chave, uf).xmlRetorno;
    }

private:
    // References to the fixture's objects, shared with the tests that use the same client
    // directly.
    const ClienteSoap& cliente_;
    const ServicoSefaz& nfe_;
    const ServicoSefaz& cte_;
    const EnderecosSefaz& enderecos_;
};

TEST_F(ConsultaProtocolo, OperacaoDosImportadoresSobreAsChamadas) {
    Configuracao config;
    // SEFAZ.Verificar is set on the configuration given to every consultaProtocolo call below.
    config.SEFAZ.Verificar = true;
    PromptGravado prompt;
    ConsultaPeloServidor sefaz(*cliente_, nfe_, cte_, enderecos_);

    struct Caso {
        const char* chave;
        Acervo tipo;
        bool pode;
        const char* status;
        const char* numero;
    };
    // The cases reuse keys from the table, so SetUp already registered their answers. The expected
    // return is true for 110 and 526 and false for 656 and 678.
    const Caso casosProprios[] = {
        {"43240111222333000181550010000001101000000111", Acervo::Entrada, true, "110",
         "143240000001101"},
        {"43240111222333000181550010000005261000000520", Acervo::Entrada, true, "526", ""},
        {"43240111222333000181550010000006561000000657", Acervo::Saida, false, "656", ""},
        {"35240111222333000181570010000006781000000676", Acervo::CTe, false, "678", "antigo"},
    };
    for (const Caso& c : casosProprios) {
        SCOPED_TRACE(c.chave);
        ProtocoloConsulta p;
        // numero starts as "antigo". The CT-e 678 case expects it to stay, while the other cases
        // overwrite it with the protocol or with an empty string.
        p.numero = "antigo";
        EXPECT_EQ(consultaProtocolo(config, prompt, &sefaz, c.tipo, c.chave, "", p, "", "RS"),
                  c.pode);
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(p.numero, c.numero);
        // The raw answer kept in resposta must contain its own cStat element.
        EXPECT_NE(p.resposta.find("<cStat>" + std::string(c.status) + "</cStat>"),
                  std::string::npos);
    }
    // A transport failure becomes the operation's failure text.
    ConfigWebServices w;
    // The consultation address points at /indisponivel on the same server, which answers HTTP 503,
    // as the message checked below shows.
    w.NFeConsultaProtocolo4 = servidor_.endereco("/indisponivel");
    const EnderecosSefaz fora(w);
    ConsultaPeloServidor indisponivel(*cliente_, nfe_, cte_, fora);
    ProtocoloConsulta p;
    EXPECT_FALSE(consultaProtocolo(config, prompt, &indisponivel, Acervo::Entrada,
                                   "43240111222333000181550010000001101000000111", "", p, "",
                                   "RS"));
    // A transport failure returns false and leaves its text in mensagem, after the fixed prefix
    // shown here.
    EXPECT_NE(p.mensagem.find("Erro na consulta : O SEFAZ respondeu HTTP 503"), std::string::npos)
        << p.mensagem;
}

}  // namespace
}  // namespace fiscora::teste
