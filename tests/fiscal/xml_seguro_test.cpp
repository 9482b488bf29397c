#include "fiscal/xml_seguro.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "amostras.h"
#include "fiscal/cte.h"
#include "fiscal/evento.h"
#include "fiscal/nfe.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

using teste::PastaTemporaria;

std::string mensagemDe(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const ErroXml& e) {
        return e.what();
    }
    return "(nenhum ErroXml)";
}

// Whether anything opened `fifo` for reading while `acao` ran. A reader
// blocks in open() until a writer appears; the watcher's non-blocking open
// for writing succeeds only then, and closing it gives the reader an empty
// file, so a faulty parser is caught without hanging the test.
bool alguemLeu(const std::filesystem::path& fifo, const std::function<void()>& acao) {
    std::atomic<bool> fim{false};
    std::atomic<bool> aberto{false};
    std::thread vigia([&] {
        while (!fim) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                aberto = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    acao();
    // Give a reader that the parser left behind the time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    fim = true;
    vigia.join();
    return aberto;
}

constexpr const char* kBilhaoDeRisadas = R"(<?xml version="1.0"?>
<!DOCTYPE lolz [
 <!ENTITY lol "lol">
 <!ENTITY lol1 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
 <!ENTITY lol2 "&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;">
 <!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">
 <!ENTITY lol4 "&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;">
 <!ENTITY lol5 "&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;">
 <!ENTITY lol6 "&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;">
 <!ENTITY lol7 "&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;">
 <!ENTITY lol8 "&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;">
 <!ENTITY lol9 "&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;">
]>
<NFe><infNFe versao="4.00" Id="NFe1"><ide><nNF>&lol9;</nNF></ide></infNFe></NFe>)";

TEST(XmlSeguro, EntityBombIsRefused) {
    const std::string erro = mensagemDe([] { DocumentoXml::analisa(kBilhaoDeRisadas); });
    EXPECT_NE(erro.find("DOCTYPE"), std::string::npos) << erro;
    EXPECT_THROW(leNFe(std::string_view(kBilhaoDeRisadas)), ErroXml);
    EXPECT_THROW(leCTe(std::string_view(kBilhaoDeRisadas)), ErroXml);
    EXPECT_THROW(leEvento(std::string_view(kBilhaoDeRisadas)), ErroXml);
}

TEST(XmlSeguro, AnyDoctypeIsRefused) {
    for (const char* xml : {
             "<!DOCTYPE NFe><NFe/>",
             "<?xml version='1.0'?>\n<!DOCTYPE NFe [ ]>\n<NFe/>",
             R"(<!DOCTYPE NFe PUBLIC "-//x//y" "http://127.0.0.1:9/nfe.dtd"><NFe/>)",
             R"(<!DOCTYPE NFe [<!ENTITY % p SYSTEM "http://127.0.0.1:9/p.dtd"> %p;]><NFe/>)",
         }) {
        SCOPED_TRACE(xml);
        const std::string erro = mensagemDe([xml] { DocumentoXml::analisa(xml); });
        EXPECT_NE(erro.find("DOCTYPE"), std::string::npos) << erro;
    }
    // Bytes that are not UTF-8 are read as single bytes: the DOCTYPE is
    // refused there too.
    const std::string erro = mensagemDe([] {
        DocumentoXml::analisa("<!-- a\xE7\xE3o --><!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>");
    });
    EXPECT_NE(erro.find("DOCTYPE"), std::string::npos) << erro;
}

TEST(XmlSeguro, ExternalEntityIsNeverRead) {
    PastaTemporaria pasta;
    const auto segredo = pasta.escreve("segredo.txt", "SEGREDO-DO-SERVIDOR");
    const auto fifo = pasta / "vigiado";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // The detector works: reading the FIFO is noticed.
    EXPECT_TRUE(alguemLeu(fifo, [&] { std::ifstream(fifo) >> std::ws; }));

    for (const auto& alvo : {segredo, fifo}) {
        const std::string xml =
            R"(<?xml version="1.0"?><!DOCTYPE NFe [<!ENTITY xxe SYSTEM "file://)" + alvo.string() +
            R"(">]><NFe><infNFe Id="NFe1"><ide><nNF>&xxe;</nNF></ide></infNFe></NFe>)";
        std::string erro;
        const bool leu = alguemLeu(fifo, [&] { erro = mensagemDe([&] { leNFe(xml); }); });
        EXPECT_FALSE(leu);
        EXPECT_NE(erro.find("DOCTYPE"), std::string::npos) << erro;
        EXPECT_EQ(erro.find("SEGREDO"), std::string::npos);
    }
    // An external DTD subset is not fetched either.
    const std::string dtdExterno = "<!DOCTYPE NFe SYSTEM \"file://" + fifo.string() + "\"><NFe/>";
    EXPECT_FALSE(alguemLeu(fifo, [&] { mensagemDe([&] { DocumentoXml::analisa(dtdExterno); }); }));
}

TEST(XmlSeguro, XIncludeIsNotProcessed) {
    const auto doc = DocumentoXml::analisa(
        "<a xmlns:xi=\"http://www.w3.org/2001/XInclude\">"
        "<xi:include href=\"file:///etc/hostname\" parse=\"text\"/></a>");
    EXPECT_EQ(doc.raiz().texto(), "");
    EXPECT_EQ(doc.raiz().primeiroFilho().nomeLocal(), "include");
}

TEST(XmlSeguro, FileOverTheCapIsRefusedBeforeBeingRead) {
    PastaTemporaria pasta;
    const auto grande = pasta / "grande.xml";
    {
        // 200 MB without writing them: a sparse file.
        std::ofstream(grande) << "<NFe>";
        std::filesystem::resize_file(grande, std::uintmax_t{200} * 1024 * 1024);
    }
    const std::string erro = mensagemDe([&] { leBytesXml(grande); });
    EXPECT_NE(erro.find("maior que o limite de 50 MB"), std::string::npos) << erro;
    EXPECT_THROW(abreArquivoXml(grande), ErroXml);

    // The cap is a parameter; bytes already in memory are held to it too.
    const auto pequeno = pasta.escreve("pequeno.xml", "<a>0123456789</a>");
    EXPECT_THROW(leBytesXml(pequeno, 10), ErroXml);
    EXPECT_EQ(leBytesXml(pequeno, 17), "<a>0123456789</a>");
    EXPECT_THROW(DocumentoXml::analisa("<a>0123456789</a>", 10), ErroXml);
}

TEST(XmlSeguro, OnlyRegularFiles) {
    PastaTemporaria pasta;
    EXPECT_THROW(leBytesXml(pasta.caminho()), ErroXml);
    EXPECT_THROW(leBytesXml(pasta / "nao-existe.xml"), ErroXml);
    const auto fifo = pasta / "fifo.xml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(leBytesXml(fifo), ErroXml);  // and does not block on it
}

TEST(XmlSeguro, MalformedXmlThrowsWithAPortugueseSentence) {
    for (const char* xml : {"<a><b></a>", "<a>&naoDeclarada;</a>", "texto solto", "<a/><b/>",
                            "<?xml version=\"1.0\"?>", "   \r\n  ", "<a x='1' x='2'/>"}) {
        SCOPED_TRACE(xml);
        const std::string erro = mensagemDe([xml] { DocumentoXml::analisa(xml); });
        EXPECT_TRUE(erro.rfind("XML malformado", 0) == 0 || erro.rfind("Arquivo XML vazio", 0) == 0)
            << erro;
    }
}

TEST(XmlSeguro, DeepNestingIsRefusedWithoutRecursion) {
    std::string xml;
    for (int i = 0; i < 100000; ++i) xml += "<a>";
    for (int i = 0; i < 100000; ++i) xml += "</a>";
    EXPECT_THROW(DocumentoXml::analisa(xml), ErroXml);
}

TEST(XmlSeguro, DomHelpersIgnoreNamespacesAndPrefixes) {
    const auto doc = DocumentoXml::analisa(
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<p:nfeProc xmlns:p=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">\r\n"
        "  <p:NFe><p:infNFe Id=\" NFe123 \" versao=\"4.00\"><p:ide>\r\n"
        "    <p:nNF>  42 </p:nNF><p:xObs><![CDATA[a < b]]></p:xObs></p:ide>\r\n"
        "    <p:det nItem=\"1\"/><p:det nItem=\"2\"/><outro/></p:infNFe></p:NFe>\r\n"
        "  <p:protNFe><p:infProt><p:nProt>99</p:nProt></p:infProt></p:protNFe>\r\n"
        "</p:nfeProc>");
    const NoXml raiz = doc.raiz();
    EXPECT_EQ(raiz.nomeLocal(), "nfeProc");
    EXPECT_EQ(raiz.espacoNomes(), "http://www.portalfiscal.inf.br/nfe");
    EXPECT_EQ(raiz.atributo("versao"), "4.00");
    EXPECT_EQ(raiz.atributo("ausente"), "");
    const NoXml inf = raiz.filho("NFe/infNFe");
    EXPECT_EQ(inf.atributo("Id"), "NFe123");
    EXPECT_EQ(inf.texto("ide/nNF"), "42");
    EXPECT_EQ(inf.texto("ide/xObs"), "a < b");
    EXPECT_EQ(inf.texto("ide/naoExiste"), "");
    EXPECT_EQ(inf.filhos("det").size(), 2U);
    EXPECT_EQ(inf.filhos().size(), 4U);
    EXPECT_EQ(raiz.descendente("nProt").texto(), "99");
    EXPECT_FALSE(inf.descendente("nProt"));
    EXPECT_FALSE(NoXml().filho("a"));
    EXPECT_EQ(NoXml().texto("a/b"), "");

    // The protocol as XML text declares the prefix it uses.
    const std::string protocolo = raiz.filho("protNFe").xml();
    EXPECT_EQ(protocolo.rfind("<p:protNFe xmlns:p=\"http://www.portalfiscal.inf.br/nfe\">", 0), 0U)
        << protocolo;
    EXPECT_EQ(DocumentoXml::analisa(protocolo).raiz().texto("infProt/nProt"), "99");
}

// What the text of one element reads as, for bytes under a declaration
// that may be wrong. ISO-8859-1 bytes: "\xE3" is "ã", "\xE7" is "ç";
// windows-1252 adds "\x93"/"\x94" (curly quotes) and "\x80" (euro).
struct CasoCodificacao {
    const char* nome;
    const char* declaracao;  // the encoding pseudo-attribute; "" for no declaration
    std::string_view corpo;  // the bytes of <n>...</n> and of its attribute a
    const char* lido;        // UTF-8
};

const CasoCodificacao kCasosCodificacao[] = {
    {"UTF-8 declarado UTF-8", "UTF-8", "S\xC3\xA3o Jo\xC3\xA3o", "São João"},
    {"UTF-8 declarado ISO-8859-1", "ISO-8859-1", "S\xC3\xA3o Jo\xC3\xA3o", "São João"},
    {"UTF-8 declarado windows-1252", "windows-1252", "A\xC3\xA7o", "Aço"},
    {"ISO-8859-1 declarado ISO-8859-1", "ISO-8859-1", "S\xE3o Jo\xE3o", "São João"},
    {"ISO-8859-1 sem declaração", "", "S\xE3o Jo\xE3o", "São João"},
    {"ISO-8859-1 declarado UTF-8", "UTF-8", "S\xE3o Jo\xE3o", "São João"},
    {"windows-1252 declarado ISO-8859-1", "ISO-8859-1",
     "\x93"
     "A\xE7o\x94 \x80 5\x85",
     "“Aço” € 5…"},
    {"windows-1252 declarado UTF-8", "UTF-8",
     "\x93"
     "A\xE7o\x94 \x96 \x80",
     "“Aço” – €"},
    {"windows-1252 sem declaração", "",
     "\x93"
     "A\xE7o\x94",
     "“Aço”"},
    {"windows-1252 declarado windows-1252", "windows-1252",
     "\x93"
     "A\xE7o\x94",
     "“Aço”"},
    // C1 controls that reached UTF-8 (a Latin-1 reading upstream) or a
    // character reference are read the same way.
    {"C1 em UTF-8", "UTF-8",
     "\xC2\x93"
     "A\xC3\xA7o\xC2\x94",
     "“Aço”"},
    {"C1 por referência", "UTF-8", "&#x93;A&#231;o&#148;", "“Aço”"},
    // Bytes windows-1252 leaves undefined stay the controls they are.
    {"byte sem caractere no windows-1252", "ISO-8859-1",
     "a\x81"
     "b",
     "a\xC2\x81"
     "b"},
    // Another single-byte encoding is taken at its word: 0xA4 is the euro
    // sign in ISO-8859-15.
    {"ISO-8859-15 declarado", "ISO-8859-15", "\xA4 5", "€ 5"},
};

TEST(XmlSeguro, MisdeclaredEncodingsAreReadAsWhatTheBytesAre) {
    for (const CasoCodificacao& c : kCasosCodificacao) {
        SCOPED_TRACE(c.nome);
        const std::string declaracao =
            *c.declaracao == '\0'
                ? std::string()
                : std::string("<?xml version=\"1.0\" encoding=\"") + c.declaracao + "\"?>\n";
        const std::string corpo(c.corpo);
        const std::string bytes =
            declaracao + "<emit><n a=\"" + corpo + "\">" + corpo + "</n><x>ok</x></emit>";
        const auto doc = DocumentoXml::analisa(bytes);
        EXPECT_EQ(doc.raiz().texto("n"), c.lido);
        EXPECT_EQ(doc.raiz().filho("n").atributo("a"), c.lido);
        EXPECT_EQ(doc.raiz().texto("x"), "ok");
    }
}

// The readers of every document kind go through the same parser: a name in
// windows-1252 under an ISO-8859-1 declaration reads right in each.
TEST(XmlSeguro, EveryDocumentReaderReadsMisdeclaredText) {
    const std::string declaracao = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    const auto nfe = leNFe(declaracao +
                           "<NFe><infNFe versao=\"4.00\" Id=\"NFe1\"><ide><mod>55</mod></ide>"
                           "<emit><xNome>\x93"
                           "A\xE7o\x94 Ltda</xNome></emit></infNFe></NFe>");
    ASSERT_EQ(nfe.size(), 1U);
    EXPECT_EQ(nfe[0].emit.xNome, "“Aço” Ltda");

    const auto cte = leCTe(declaracao +
                           "<CTe><infCte versao=\"4.00\" Id=\"CTe1\"><emit><xNome>S\xC3\xA3o "
                           "Jo\xC3\xA3o</xNome></emit></infCte></CTe>");
    ASSERT_EQ(cte.size(), 1U);
    EXPECT_EQ(cte[0].emit.xNome, "São João");
}

TEST(XmlSeguro, FileBytesAreKeptExactly) {
    FISCORA_PULA_SEM_AMOSTRAS();
    const auto arquivo =
        teste::pastaAmostras() /
        "cte/nfelib-35190602427026001207570040000522031000522035-cte-multimodal.xml";
    const ArquivoXml lido = abreArquivoXml(arquivo);
    std::ifstream entrada(arquivo, std::ios::binary);
    const std::string original{std::istreambuf_iterator<char>(entrada), {}};
    EXPECT_EQ(lido.bytes, original);
    EXPECT_EQ(lido.bytes.rfind("\xEF\xBB\xBF", 0), 0U);  // the BOM stays in the blob
    EXPECT_EQ(lido.documento.raiz().nomeLocal(), "CTe");
}

TEST(XmlSeguro, EverySampleParses) {
    FISCORA_PULA_SEM_AMOSTRAS();
    std::size_t arquivos = 0;
    for (const auto& entrada :
         std::filesystem::recursive_directory_iterator(teste::pastaAmostras())) {
        if (!entrada.is_regular_file()) continue;
        SCOPED_TRACE(entrada.path().string());
        EXPECT_NO_THROW(abreArquivoXml(entrada.path()));
        ++arquivos;
    }
    EXPECT_GT(arquivos, 80U);
}

}  // namespace
}  // namespace fiscora
