/*
 * Tests the national distribution service for NF-e documents. docZip content is decoded from
 * base64 and then inflated from gzip, up to kTamanhoMaximoDocZip. The distDFeInt request is built
 * in three forms: by last NSU, by one NSU, or by access key. A malformed request is refused as a
 * configuration failure before anything is sent. The full call against the test server decodes
 * each docZip of a lot on its own. A document that cannot be read keeps its NSU and schema
 * attributes, has an empty xml and an erro text, while the other documents and the lot's ultNSU
 * and maxNSU are still read.
 */
#include "sefaz/servico_distribuicao.h"

#include <gtest/gtest.h>

#include <string>

#include "ambiente_sefaz_teste.h"
#include "support/servidores/doc_zip_teste.h"
#include "sefaz/doc_zip.h"
#include "sefaz/erro_soap.h"

namespace fiscora::teste {
namespace {

TEST(DocZip, DecodificaEInflaComAQuebraDeLinhaDoBase64) {
    const std::string xml = "<resNFe versao=\"1.01\"><chNFe>1</chNFe></resNFe>";
    // base64 over gzip is the docZip form, built here from a known XML.
    std::string b64 = base64(gzip(xml));
    // A CR LF and spaces are inserted inside the base64, and decoding must skip them and still
    // return the XML byte for byte.
    b64.insert(10, "\r\n  ");
    EXPECT_EQ(decodificaDocZip(b64), xml);
}

TEST(DocZip, ConteudosRecusados) {
    const std::string valido = gzip("<a/>");
    // One byte over the cap. Spaces compress well, so the packed input stays small while its
    // inflated size is over the limit.
    const std::string grande = gzip(std::string(kTamanhoMaximoDocZip + 1, ' '));
    struct Caso {
        const char* nome;
        std::string conteudo;
        const char* trecho;
    };
    // Each bad input must throw ErroDocZip with the fragment in its message. "AQID" is valid
    // base64 but not gzip. The truncated case drops the last 6 bytes. The corrupted case keeps the
    // first 10 bytes, the gzip header, and overwrites the rest.
    const Caso casos[] = {
        {"não é base64", "H4sI*AAA", "base64 inválido"},
        {"base64 truncado", base64(valido).substr(0, 9), "base64 truncado"},
        {"não é gzip", "AQID", "não está compactado com gzip"},
        {"gzip truncado", base64(valido.substr(0, valido.size() - 6)), "truncado"},
        {"gzip corrompido", base64(valido.substr(0, 10) + std::string(valido.size() - 10, 'x')),
         "corrompido"},
        {"lixo depois", base64(valido + "lixo"), "Dados inesperados"},
        {"bomba", base64(grande), "limite de 10 MB"},
    };
    for (const Caso& c : casos) {
        try {
            (void)decodificaDocZip(c.conteudo);
            ADD_FAILURE() << c.nome << ": aceito";
        } catch (const ErroDocZip& e) {
            EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos)
                << c.nome << ": " << e.what();
        }
    }
    // The cap is the caller's: exactly at it passes.
    EXPECT_EQ(descompactaGzip(gzip(std::string(1000, 'a')), 1000).size(), 1000U);
    EXPECT_THROW((void)descompactaGzip(gzip(std::string(1001, 'a')), 1000), ErroDocZip);
}

TEST(MensagemDistribuicao, AsTresFormasDoPedido) {
    const std::string cabeca =
        R"(<distDFeInt xmlns="http://www.portalfiscal.inf.br/nfe" versao="1.01"><tpAmb>2</tpAmb>)"
        "<cUFAutor>43</cUFAutor><CNPJ>11222333000181</CNPJ>";
    // "RS", "43" and "rs" all give cUFAutor 43. The NSU is padded to 15 digits, so "0" becomes
    // 000000000000000 and "123" becomes 000000000000123.
    EXPECT_EQ(montaDistDFeInt({"RS", "11222333000181", TipoDistribuicao::UltimoNSU, "0"}, 2),
              cabeca + "<distNSU><ultNSU>000000000000000</ultNSU></distNSU></distDFeInt>");
    EXPECT_EQ(montaDistDFeInt({"43", "11222333000181", TipoDistribuicao::NSU, "123"}, 2),
              cabeca + "<consNSU><NSU>000000000000123</NSU></consNSU></distDFeInt>");
    EXPECT_EQ(montaDistDFeInt({"rs", "11222333000181", TipoDistribuicao::Chave,
                               "43240111222333000181550010000009001000000907"},
                              2),
              cabeca +
                  "<consChNFe><chNFe>43240111222333000181550010000009001000000907</chNFe>"
                  "</consChNFe></distDFeInt>");
    // A CPF, and no cUFAutor when no UF is configured.
    EXPECT_EQ(montaDistDFeInt({"", "12345678909", TipoDistribuicao::UltimoNSU, "99"}, 1),
              R"(<distDFeInt xmlns="http://www.portalfiscal.inf.br/nfe" versao="1.01">)"
              "<tpAmb>1</tpAmb><CPF>12345678909</CPF><distNSU><ultNSU>000000000000099</ultNSU>"
              "</distNSU></distDFeInt>");
}

TEST(MensagemDistribuicao, ValoresMalformadosSaoRecusados) {
    // These are refused: 16 digits, letters or an empty NSU, a 13-digit CNPJ, a CNPJ with markup,
    // the unknown UFs "XX" and "99", and a 3-digit key for the Chave form.
    const PedidoDistribuicao casos[] = {
        {"RS", "11222333000181", TipoDistribuicao::UltimoNSU, "1234567890123456"},
        {"RS", "11222333000181", TipoDistribuicao::NSU, "12a"},
        {"RS", "11222333000181", TipoDistribuicao::NSU, ""},
        {"RS", "1122233300018", TipoDistribuicao::UltimoNSU, "0"},
        {"RS", "11222333000181</CNPJ>", TipoDistribuicao::UltimoNSU, "0"},
        {"XX", "11222333000181", TipoDistribuicao::UltimoNSU, "0"},
        {"99", "11222333000181", TipoDistribuicao::UltimoNSU, "0"},
        {"RS", "11222333000181", TipoDistribuicao::Chave, "123"},
    };
    for (const PedidoDistribuicao& p : casos) {
        try {
            (void)montaDistDFeInt(p, 2);
            ADD_FAILURE() << p.cnpjCpf << " " << p.valor;
        } catch (const ErroSoap& e) {
            EXPECT_EQ(e.falha(), FalhaSoap::Configuracao);
        }
    }
}

using Distribuicao = SefazTeste;

// With nothing programmed, the server answers cStat 137 with no documents, as all three requests
// show.
TEST_F(Distribuicao, PedidosChegamValidosAoServidor) {
    const PedidoDistribuicao pedidos[] = {
        {"RS", "11222333000181", TipoDistribuicao::UltimoNSU, "0"},
        {"RS", "11222333000181", TipoDistribuicao::NSU, "101"},
        {"RS", "11222333000181", TipoDistribuicao::Chave,
         "43240111222333000181550010000009001000000907"},
    };
    for (const PedidoDistribuicao& p : pedidos) {
        const ResultadoDistribuicao r = consultaDistribuicao(*cliente_, nfe_, enderecos_, p);
        EXPECT_EQ(r.cStat, "137");
        EXPECT_TRUE(r.documentos.empty());
    }
    // All three requests arrive at the distribution operation, and each passes the server's schema
    // check.
    const auto recebidos = servidor_.pedidos();
    ASSERT_EQ(recebidos.size(), 3U);
    for (const PedidoRecebido& p : recebidos) {
        EXPECT_EQ(p.raizMensagem, "distDFeInt");
        EXPECT_NE(p.tipoConteudo.find("NFeDistribuicaoDFe/nfeDistDFeInteresse"), std::string::npos);
        EXPECT_TRUE(p.schemaValido) << p.erroSchema;
    }
}

// This sample lot has two docZip entries. Each document takes its NSU and schema from the docZip
// attributes.
TEST_F(Distribuicao, DocumentosDecodificadosDaAmostra) {
    FISCORA_PULA_SEM_AMOSTRAS();
    servidor_.respostaDistribuicao(
        amostra("dist/derived/derived-retDistDFeInt-138-two-docZip.xml"));
    const ResultadoDistribuicao r = consultaDistribuicao(
        *cliente_, nfe_, enderecos_, {"RS", "11222333000181", TipoDistribuicao::UltimoNSU, "100"});
    EXPECT_EQ(r.cStat, "138");
    EXPECT_EQ(r.ultNSU, "000000000000102");
    EXPECT_EQ(r.maxNSU, "000000000000102");
    ASSERT_EQ(r.documentos.size(), 2U);
    EXPECT_EQ(r.documentos[0].nsu, "000000000000101");
    EXPECT_EQ(r.documentos[0].schema, "procNFe_v4.00.xsd");
    // tipoDocumentoDistribuido takes the name from the schema file without its version and
    // extension: "procNFe_v4.00.xsd" gives "procNFe".
    EXPECT_EQ(tipoDocumentoDistribuido(r.documentos[0].schema), "procNFe");
    EXPECT_TRUE(r.documentos[0].erro.empty());
    // Byte for byte the document that was packed.
    EXPECT_EQ(r.documentos[0].xml,
              amostra("nfe/nfelib-42211275277525000178550030000276771368212013-procNFe.xml"));
    EXPECT_EQ(r.documentos[1].nsu, "000000000000102");
    EXPECT_EQ(r.documentos[1].schema, "procEventoNFe_v1.00.xsd");
    // The second document must parse as an event with a procEventoNFe root.
    EXPECT_EQ(DocumentoXml::analisa(r.documentos[1].xml).raiz().nomeLocal(), "procEventoNFe");
}

TEST_F(Distribuicao, DocZipIlegivelNaoDerrubaOLote) {
    FISCORA_PULA_SEM_AMOSTRAS();
    // A docZip with no NSU attribute and content that is not gzip: the document keeps an empty nsu
    // and its schema, has no xml, and its erro mentions gzip.
    servidor_.respostaDistribuicao(amostra("dist/unimake-retDistDFeInt_DocZipSemNSU.xml"));
    const ResultadoDistribuicao r = consultaDistribuicao(
        *cliente_, nfe_, enderecos_, {"RS", "11222333000181", TipoDistribuicao::UltimoNSU, "0"});
    // The lot's own fields are still read from the envelope despite the bad document.
    EXPECT_EQ(r.cStat, "138");
    EXPECT_EQ(r.ultNSU, "123456789012345");
    EXPECT_EQ(r.maxNSU, "123456789012346");
    ASSERT_EQ(r.documentos.size(), 1U);
    EXPECT_EQ(r.documentos[0].nsu, "");
    EXPECT_EQ(r.documentos[0].schema, "resNFe_v1.01.xsd");
    EXPECT_TRUE(r.documentos[0].xml.empty());
    EXPECT_NE(r.documentos[0].erro.find("gzip"), std::string::npos) << r.documentos[0].erro;
}

TEST_F(Distribuicao, BombaDeDescompressaoERecusadaNoDocumento) {
    // 4096 bytes over the cap, repeated so it packs small.
    const std::string bomba = base64(gzip(std::string(kTamanhoMaximoDocZip + 4096, '<')));
    const std::string resNFe = base64(gzip("<resNFe versao=\"1.01\"/>"));
    servidor_.respostaDistribuicao(
        R"(<retDistDFeInt xmlns="http://www.portalfiscal.inf.br/nfe" versao="1.01">)"
        "<tpAmb>2</tpAmb><verAplic>AN</verAplic><cStat>138</cStat><xMotivo>ok</xMotivo>"
        "<dhResp>2024-01-20T10:00:00-03:00</dhResp><ultNSU>000000000000002</ultNSU>"
        "<maxNSU>000000000000002</maxNSU><loteDistDFeInt>"
        "<docZip NSU=\"000000000000001\" schema=\"resNFe_v1.01.xsd\">" +
        bomba + "</docZip><docZip NSU=\"000000000000002\" schema=\"resNFe_v1.01.xsd\">" + resNFe +
        "</docZip></loteDistDFeInt></retDistDFeInt>");
    // The first document fails on the size limit, the second still inflates, and ultNSU comes from
    // the envelope unchanged.
    const ResultadoDistribuicao r = consultaDistribuicao(
        *cliente_, nfe_, enderecos_, {"RS", "11222333000181", TipoDistribuicao::UltimoNSU, "0"});
    ASSERT_EQ(r.documentos.size(), 2U);
    EXPECT_NE(r.documentos[0].erro.find("limite"), std::string::npos);
    EXPECT_TRUE(r.documentos[0].xml.empty());
    EXPECT_EQ(r.documentos[1].xml, "<resNFe versao=\"1.01\"/>");
    EXPECT_EQ(r.ultNSU, "000000000000002");
}

TEST_F(Distribuicao, PedidoInvalidoNaoSai) {
    // A 3-digit CNPJ fails the request check, so ErroSoap is thrown and the server receives
    // nothing.
    EXPECT_THROW((void)consultaDistribuicao(*cliente_, nfe_, enderecos_,
                                            {"RS", "123", TipoDistribuicao::UltimoNSU, "0"}),
                 ErroSoap);
    EXPECT_TRUE(servidor_.pedidos().empty());
}

}  // namespace
}  // namespace fiscora::teste
