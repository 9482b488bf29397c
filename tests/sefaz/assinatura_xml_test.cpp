/*
 * Tests assinaXml and verificaAssinaturaXml with identities opened from the test PKI. Signing a
 * recipient event must yield the fiscal signature profile, placed after the signed element and
 * verifiable again. Any edit after signing must be detected, and unsound input must be refused
 * with a reason. The tests also cover signing from several threads, agreement with real signed
 * samples, the event schema, and verification by the xmlsec1 command. The helpers build the
 * unsigned event, take the base64 body out of a PEM certificate, and swap the first occurrence of
 * a fragment to make tampered copies.
 */
#include "sefaz/assinatura_xml.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/posse_c.h"
#include "fiscal/xml_seguro.h"
#include "sefaz/certificado_pkcs12.h"
#include "sefaz/erro_soap.h"
#include "support/servidores/pki_teste.h"
#include "sefaz/validador_schema.h"
#include "support/executa_programa.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

using teste::pkiTeste;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kChave = "35261211222333000181550010000000011100000010";
// The Id is ID, then the tpEvento 210210, then kChave, then the nSeqEvento written as two digits,
// 01. The reference URI must name exactly this value.
constexpr const char* kIdEvento =
    "ID21021035261211222333000181550010000000011100000010"
    "01";

// A recipient's awareness event as the layout lays it out, unsigned.
std::string eventoCiencia(std::string_view declaracao = "") {
    // The optional declaration goes in front of the root. There is no whitespace anywhere between
    // tags, matching what the first test expects of the signed output.
    return std::string(declaracao) +
           "<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
           "<infEvento Id=\"" +
           kIdEvento +
           "\">"
           "<cOrgao>91</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ>"
           "<chNFe>" +
           kChave +
           "</chNFe><dhEvento>2026-12-01T10:00:00-03:00</dhEvento>"
           "<tpEvento>210210</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
           "<detEvento versao=\"1.00\"><descEvento>Ciencia da Operacao</descEvento></detEvento>"
           "</infEvento></evento>";
}

// The base64 body of a PEM certificate, as KeyInfo carries it.
std::string corpoPem(const std::string& pem) {
    std::string corpo;
    std::istringstream linhas(pem);
    for (std::string linha; std::getline(linhas, linha);) {
        // Lines starting with five dashes are the BEGIN and END markers and are dropped. The
        // remaining base64 lines are joined with no newlines.
        if (linha.rfind("-----", 0) != 0) corpo += linha;
    }
    return corpo;
}

void troca(std::string& texto, std::string_view de, std::string_view para) {
    const auto pos = texto.find(de);
    // A failed ASSERT here returns from troca only, so the calling test goes on with the text
    // unchanged.
    ASSERT_NE(pos, std::string::npos) << de;
    texto.replace(pos, de.size(), para);
}

int executa(std::vector<std::string> argumentos) {
    return teste::executaPrograma(std::move(argumentos));
}

// The identities are function-local statics, so each PKCS#12 file is opened once. The first use is
// initialised once even when several threads reach it together.
class AssinaturaXml : public ::testing::Test {
protected:
    static const IdentidadeCertificado& identidade() {
        static const IdentidadeCertificado id =
            abrePkcs12(pkiTeste().cliente.pfx, pkiTeste().cliente.senha).identidade;
        return id;
    }
    static const IdentidadeCertificado& outraIdentidade() {
        static const IdentidadeCertificado id =
            abrePkcs12(pkiTeste().clienteEstranho.pfx, pkiTeste().clienteEstranho.senha).identidade;
        return id;
    }
};

TEST_F(AssinaturaXml, SignsAnEventWithTheFiscalProfileAndVerifiesIt) {
    const std::string assinado = assinaXml(eventoCiencia(), "infEvento", identidade());

    // The reason starts non-empty so the test can see that a successful verification clears it.
    std::string motivo = "não mudou";
    EXPECT_TRUE(verificaAssinaturaXml(assinado, &motivo)) << motivo;
    EXPECT_EQ(motivo, "");
    // Edit characters between tags are refused by the services.
    EXPECT_THAT(assinado, Not(HasSubstr("\n")));
    EXPECT_THAT(assinado, Not(HasSubstr("<?xml")));

    const DocumentoXml doc = DocumentoXml::analisa(assinado);
    const NoXml evento = doc.raiz();
    const std::vector<NoXml> filhos = evento.filhos();
    ASSERT_EQ(filhos.size(), 2U);
    EXPECT_EQ(filhos[0].nomeLocal(), "infEvento");
    const NoXml assinatura = filhos[1];
    EXPECT_EQ(assinatura.nomeLocal(), "Signature");
    EXPECT_EQ(assinatura.espacoNomes(), "http://www.w3.org/2000/09/xmldsig#");
    EXPECT_THAT(assinado, HasSubstr("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"));

    const NoXml info = assinatura.filho("SignedInfo");
    EXPECT_EQ(info.filho("CanonicalizationMethod").atributo("Algorithm"),
              "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    EXPECT_EQ(info.filho("SignatureMethod").atributo("Algorithm"),
              "http://www.w3.org/2000/09/xmldsig#rsa-sha1");
    ASSERT_EQ(info.filhos("Reference").size(), 1U);
    const NoXml ref = info.filho("Reference");
    EXPECT_EQ(ref.atributo("URI"), std::string("#") + kIdEvento);
    const std::vector<NoXml> transformacoes = ref.filho("Transforms").filhos("Transform");
    ASSERT_EQ(transformacoes.size(), 2U);
    EXPECT_EQ(transformacoes[0].atributo("Algorithm"),
              "http://www.w3.org/2000/09/xmldsig#enveloped-signature");
    EXPECT_EQ(transformacoes[1].atributo("Algorithm"),
              "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    EXPECT_EQ(ref.filho("DigestMethod").atributo("Algorithm"),
              "http://www.w3.org/2000/09/xmldsig#sha1");
    // SHA-1 gives 20 bytes, which base64 writes as 7 groups of four characters, the last group
    // padded with one '='.
    EXPECT_EQ(ref.texto("DigestValue").size(), 28U);  // base64 of 20 bytes

    // The holder's certificate alone, nothing else in KeyInfo.
    const NoXml x509 = assinatura.filho("KeyInfo/X509Data");
    // Only X509Certificate is allowed, with no issuer name, serial or chain beside it.
    ASSERT_EQ(x509.filhos().size(), 1U);
    EXPECT_EQ(x509.texto("X509Certificate"), corpoPem(identidade().certificadoPem));
}

// The signature must become the next sibling of the signed element, inside that element's own
// parent. In the envEvento case that parent is the nested evento, not the root.
TEST_F(AssinaturaXml, PutsTheSignatureAfterTheSignedElementOfEachDocumentKind) {
    struct Caso {
        const char* xml;
        const char* elemento;
        const char* pai;
    };
    const Caso casos[] = {
        {"<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe1\" "
         "versao=\"4.00\"><ide/></infNFe></NFe>",
         "infNFe", "NFe"},
        {"<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte Id=\"CTe1\" "
         "versao=\"4.00\"><ide/></infCte></CTe>",
         "infCte", "CTe"},
        {"<envEvento versao=\"1.00\"><idLote>1</idLote><evento><infEvento Id=\"ID1\"><a>1</a>"
         "</infEvento></evento></envEvento>",
         "infEvento", "evento"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.elemento);
        const std::string assinado = assinaXml(caso.xml, caso.elemento, identidade());
        std::string motivo;
        EXPECT_TRUE(verificaAssinaturaXml(assinado, &motivo)) << motivo;
        const DocumentoXml doc = DocumentoXml::analisa(assinado);
        // The parent is the root for NFe and CTe. For envEvento it is found below the root.
        NoXml pai =
            doc.raiz().nomeLocal() == caso.pai ? doc.raiz() : doc.raiz().descendente(caso.pai);
        const std::vector<NoXml> filhos = pai.filhos();
        ASSERT_EQ(filhos.size(), 2U);
        EXPECT_EQ(filhos[0].nomeLocal(), caso.elemento);
        EXPECT_EQ(filhos[1].nomeLocal(), "Signature");
    }
}

TEST_F(AssinaturaXml, KeepsTheDeclarationAndReadsLatinOneInput) {
    std::string latin = eventoCiencia("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    // "Ciência" in ISO-8859-1: a single byte for the accented letter.
    troca(latin, "Ciencia", "Ci\xEAncia");
    const std::string assinado = assinaXml(latin, "infEvento", identidade());
    // rfind with position 0 tests for a prefix. The declaration is rewritten to UTF-8 and is
    // followed directly by the root, with no line break.
    EXPECT_EQ(assinado.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><evento", 0), 0U);
    EXPECT_THAT(assinado, HasSubstr("Ci\xC3\xAAncia"));
    std::string motivo;
    EXPECT_TRUE(verificaAssinaturaXml(assinado, &motivo)) << motivo;
}

TEST_F(AssinaturaXml, AnyChangeAfterSigningFailsVerification) {
    const std::string assinado = assinaXml(eventoCiencia(), "infEvento", identidade());
    const DocumentoXml doc = DocumentoXml::analisa(assinado);
    const NoXml assinatura = doc.raiz().filho("Signature");
    const std::string valor = assinatura.texto("SignatureValue");
    const std::string digest = assinatura.texto("SignedInfo/Reference/DigestValue");

    struct Caso {
        const char* nome;
        std::string de;
        std::string para;
    };
    // Changing the first character to B when it is A, and to A otherwise, guarantees the base64
    // text really differs.
    const std::string valorAlterado = (valor[0] == 'A' ? "B" : "A") + valor.substr(1);
    const std::string digestAlterado = (digest[0] == 'A' ? "B" : "A") + digest.substr(1);
    // Each replacement hits the first match. The certificate swap leaves the signature made by a
    // key that the embedded certificate does not hold. The md5 case changes the DigestMethod,
    // because xmldsig#sha1 does not occur inside the rsa-sha1 URI.
    const Caso casos[] = {
        {"signed content", "<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>"},
        {"signed attribute", "versao=\"1.00\"><descEvento>", "versao=\"1.01\"><descEvento>"},
        {"signature value", valor, valorAlterado},
        {"digest value", digest, digestAlterado},
        {"another signer's certificate", corpoPem(identidade().certificadoPem),
         corpoPem(outraIdentidade().certificadoPem)},
        {"reference moved away", std::string("URI=\"#") + kIdEvento, "URI=\"#outro"},
        {"algorithm outside the profile", "xmldsig#sha1", "xmldsig#md5"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        std::string alterado = assinado;
        troca(alterado, caso.de, caso.para);
        std::string motivo;
        EXPECT_FALSE(verificaAssinaturaXml(alterado, &motivo));
        EXPECT_NE(motivo, "");
    }
}

TEST_F(AssinaturaXml, RefusesDocumentsThatCannotCarryAVerifiedSignature) {
    const std::string assinado = assinaXml(eventoCiencia(), "infEvento", identidade());
    // A second element with the signed Id would let the reference point at
    // content that was never signed.
    std::string duplicado = assinado;
    // The copy is placed inside evento after the signature, so the document still parses but holds
    // two elements with the same Id.
    troca(duplicado, "</evento>",
          std::string("<infEvento Id=\"") + kIdEvento + "\"><tpAmb>1</tpAmb></infEvento></evento>");
    const struct {
        const char* nome;
        std::string xml;
        const char* motivo;
    } casos[] = {
        {"unsigned", eventoCiencia(), "não tem assinatura"},
        {"duplicate Id", duplicado, "Id repetido"},
        {"malformed", assinado.substr(0, assinado.size() - 3), "XML inválido"},
        {"with a DOCTYPE", "<!DOCTYPE evento [<!ENTITY x \"y\">]>" + assinado, "XML inválido"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        std::string motivo;
        EXPECT_FALSE(verificaAssinaturaXml(caso.xml, &motivo));
        EXPECT_THAT(motivo, HasSubstr(caso.motivo));
    }
    // The reason pointer may be left out, and the refusal still comes as false.
    EXPECT_FALSE(verificaAssinaturaXml(eventoCiencia()));  // without a place for the reason
}

// The key must come from the certificate in the document: a KeyInfo that
// points elsewhere would make the verifier read files (or the network) of an
// attacker's choosing.
TEST_F(AssinaturaXml, ReadsTheKeyFromTheEmbeddedCertificateOnly) {
    // The genuine signer certificate is written as DER to a file. A verifier that followed the
    // RetrievalMethod would therefore find a key that matches the signature, and only ignoring it
    // makes verification fail.
    const teste::PastaTemporaria pasta;
    const fs::path der = pasta / "assinante.der";
    {
        const Posse<BIO, BIO_free> bio(
            BIO_new_mem_buf(identidade().certificadoPem.data(),
                            static_cast<int>(identidade().certificadoPem.size())));
        const Posse<X509, X509_free> cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
        const Posse<BIO, BIO_free> saida(BIO_new_file(der.c_str(), "wb"));
        // i2d_X509_bio returns 1 on success. The inner scope ends the holders before the file is
        // referenced.
        ASSERT_EQ(i2d_X509_bio(saida.get(), cert.get()), 1);
    }
    const std::string assinado = assinaXml(eventoCiencia(), "infEvento", identidade());
    const auto inicio = assinado.find("<KeyInfo>");
    // The end index is placed past the closing tag, so the replacement swaps the whole KeyInfo
    // element.
    const auto fim = assinado.find("</KeyInfo>") + std::string_view("</KeyInfo>").size();
    std::string alterado = assinado;
    alterado.replace(inicio, fim - inicio,
                     "<KeyInfo><RetrievalMethod URI=\"file://" + der.string() +
                         "\" Type=\"http://www.w3.org/2000/09/xmldsig#rawX509Certificate\"/>"
                         "</KeyInfo>");
    std::string motivo;
    EXPECT_FALSE(verificaAssinaturaXml(alterado, &motivo));
    EXPECT_NE(motivo, "");
}

// Each case must throw ErroAssinatura with its reason. No message may contain the PEM text of a
// private key.
TEST_F(AssinaturaXml, RefusesToSignWhatItCannotSignSoundly) {
    IdentidadeCertificado trocada = identidade();
    // The certificate of one identity is paired with the key of another, which is the case that
    // must be reported as not matching.
    trocada.chavePrivadaPem = outraIdentidade().chavePrivadaPem;
    IdentidadeCertificado semChave = identidade();
    semChave.chavePrivadaPem.clear();
    const std::string assinado = assinaXml(eventoCiencia(), "infEvento", identidade());

    const struct {
        const char* nome;
        std::string xml;
        const char* elemento;
        const IdentidadeCertificado& id;
        const char* motivo;
    } casos[] = {
        {"no such element", eventoCiencia(), "infNFe", identidade(), "não encontrado"},
        {"element without Id", "<NFe><infNFe><a/></infNFe></NFe>", "infNFe", identidade(),
         "não tem o atributo Id"},
        {"root element", "<infNFe Id=\"NFe1\"/>", "infNFe", identidade(), "raiz"},
        {"already signed", assinado, "infEvento", identidade(), "já está assinado"},
        {"key of another certificate", eventoCiencia(), "infEvento", trocada, "não corresponde"},
        {"no key", eventoCiencia(), "infEvento", semChave, "chave privada"},
        {"entity declaration", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a/>", "a",
         identidade(), "XML inválido"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A call that returns counts as a failure. Exceptions of any other type leave the block
        // and fail the test.
        try {
            assinaXml(caso.xml, caso.elemento, caso.id);
            ADD_FAILURE() << "assinou";
        } catch (const ErroAssinatura& e) {
            EXPECT_THAT(e.what(), HasSubstr(caso.motivo));
            EXPECT_THAT(e.what(), Not(HasSubstr("PRIVATE KEY")));
        }
    }
}

TEST_F(AssinaturaXml, SignsFromSeveralThreadsAtOnce) {
    std::vector<std::string> assinados(4);
    std::vector<std::thread> linhas;
    for (std::size_t i = 0; i < assinados.size(); ++i) {
        // Each thread writes only its own slot of a vector sized beforehand, so no lock is needed.
        // An error is stored as text, which then fails verification and shows up in the message.
        linhas.emplace_back([&assinados, i] {
            try {
                assinados[i] = assinaXml(eventoCiencia(), "infEvento", identidade());
            } catch (const ErroAssinatura& e) {
                assinados[i] = e.what();
            }
        });
    }
    for (auto& t : linhas) t.join();
    for (const std::string& a : assinados) {
        std::string motivo;
        EXPECT_TRUE(verificaAssinaturaXml(a, &motivo)) << a << ": " << motivo;
    }
}

// Documents signed by issuers, SEFAZ and other software: ours must agree
// with what each signature really says.
TEST_F(AssinaturaXml, AgreesWithRealSignedDocuments) {
    const fs::path amostras = fs::path(FISCORA_SHARED_DATA) / "samples";
    // A missing samples folder skips the whole test, but a single missing file inside it is a
    // failure.
    if (!fs::exists(amostras)) GTEST_SKIP() << "amostras ausentes em " << amostras;
    const struct {
        const char* arquivo;
        bool valida;
        const char* motivo;
    } casos[] = {
        {"nfe/nfelib-41170706117473000150550010000463201612756527-procNFe.xml", true, ""},
        {"nfe/nfephp-11101284613439000180550010000004881093997017-nfe.xml", true, ""},  // CRLF
        {"nfe/spedda-NFCeHom2.xml", true, ""},
        {"cte/nfephp-35121268252816000146570010000016161002008470-procCte.xml", true, ""},
        {"events/spednfe-exemplo_xml_request_sefazManifesta.xml", true, ""},
        {"events/spednfe-exemplo_xml_sefazCancela.xml", true, ""},
        {"nfe/nfelib-35180803102452000172550010000476051695511860-nfe.xml", false, "não confere"},
        {"nfe/spednfe-nfe_layout4.xml", false, "não confere"},  // indented after signing
        {"responses/unimake-4_00_retConsSitCTe.xml", false, "não confere"},
        {"nfe/spedda-nfe.xml", false, "não pôde ser verificada"},      // URI names no element
        {"events/brdanfe-cce.xml", false, "não pôde ser verificada"},  // empty values
        {"nfe/bfr-nfe_with_production_environment.xml", false, "não tem assinatura"},
        // The protocol reuses the document's Id: which one is signed is ambiguous.
        {"cte/spedda-cteos-cte_hom_com_prot.xml", false, "Id repetido"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.arquivo);
        if (!fs::exists(amostras / caso.arquivo)) {
            ADD_FAILURE() << "amostra ausente";
            continue;
        }
        std::string motivo;
        // For valid samples the expected reason is empty, and HasSubstr with an empty string
        // always matches. The other reasons separate content that no longer matches its signature,
        // signatures that cannot be checked at all, missing signatures and repeated Ids.
        EXPECT_EQ(verificaAssinaturaXml(leBytesXml(amostras / caso.arquivo), &motivo), caso.valida);
        EXPECT_THAT(motivo, HasSubstr(caso.motivo));
    }
}

TEST_F(AssinaturaXml, SignedEventMatchesTheEventSchema) {
    const std::filesystem::path schemas = std::filesystem::path(FISCORA_SCHEMAS_OFICIAIS) / "NFe";
    const std::string assinado = assinaXml(eventoCiencia(), "infEvento", identidade());
    // validaMensagemSchema throws ErroSoap on a schema error. The catch turns that throw into a
    // failure that carries its message.
    try {
        EXPECT_TRUE(validaMensagemSchema(assinado, schemas, "confRecebto_v1.00.xsd"));
    } catch (const ErroSoap& e) {
        ADD_FAILURE() << e.what();
    }
    // The unsigned event is not valid: the schema requires the signature.
    EXPECT_THROW(validaMensagemSchema(eventoCiencia(), schemas, "confRecebto_v1.00.xsd"), ErroSoap);
}

TEST_F(AssinaturaXml, TheXmlsecCommandVerifiesOurSignatureAgainstTheIssuer) {
    const teste::PastaTemporaria pasta;
    const std::string assinado = assinaXml(eventoCiencia(), "infEvento", identidade());
    std::string alterado = assinado;
    troca(alterado, "<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>");
    const auto bom = pasta.escreve("assinado.xml", assinado);
    const auto ruim = pasta.escreve("alterado.xml", alterado);
    auto verifica = [](const std::filesystem::path& arquivo, const std::filesystem::path& ca) {
        // --id-attr declares Id on infEvento in the NF-e namespace as an identifier, so "#ID…"
        // resolves. Same-doc limits references to the document itself, and exit status 0 means
        // verified.
        return executa({"xmlsec1", "--verify", "--enabled-reference-uris", "same-doc",
                        "--id-attr:Id", "http://www.portalfiscal.inf.br/nfe:infEvento",
                        "--trusted-pem", ca.string(), arquivo.string()});
    };
    EXPECT_EQ(verifica(bom, pkiTeste().caPem), 0);
    EXPECT_NE(verifica(ruim, pkiTeste().caPem), 0);
    // Signed by a certificate the other CA did not issue.
    EXPECT_NE(verifica(bom, pkiTeste().caEstranhaPem), 0);
}

}  // namespace
}  // namespace fiscora
