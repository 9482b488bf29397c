// The NF-e portal's full consultation against our stand-in portal: the
// captcha, the form sent as the page's button sends it, the pages that come
// back, and the page text the recovery reads.

#include "portal/portal_nfe.h"

#include <gtest/gtest.h>

#include <string>

#include "support/servidores/pki_teste.h"
#include "support/servidores/servidor_portal_teste.h"

namespace fiscora {
namespace {

using teste::ServidorPortalTeste;

// The 44-digit key that servidor.nota registers. kTexto repeats it after "Chave de Acesso".
constexpr const char* kChave = "35200114200166000187550010000000071000000076";
// A page text as a portal page gives it, with an ampersand and accents.
constexpr const char* kTexto =
    "Dados da NF-e\r\nChave de Acesso35200114200166000187550010000000071000000076\r\n"
    "Nome / Razão SocialCAFÉ & CIA LTDA\r\nNatureza da OperaçãoVenda";

TEST(TextoDaPaginaPortal, KeepsTheTextOfTheBodyAndDropsTagsSpacesAndWhatScriptsLeave) {
    struct Caso {
        const char* nome;
        const char* html;
        const char* texto;
    };
    // Case 1 shows that &NBSP; is dropped in any letter case and that a newline inside the body
    // becomes "\r\n". Case 2 keeps only "Valor\r\n" from the script lines. Case 3 decodes &ccedil;
    // and &#227; but leaves &amp;, &lt;, &gt; and &#38; as written. Case 4 shows that without a
    // body the whole text is used.
    const Caso casos[] = {
        {"tags and non-breaking spaces go, in any letter case",
         "<html><head><title>T</title></head><body><b>Chave</b>&NBSP;1&nbsp;2\n<i>x</i></body></"
         "html>",
         "Chave12\r\nx"},
        {"blank lines and script lines go, but not the last line",
         "<body>\nfunction a() {\n<span>Valor</span>\n   \ndocument.x = 1;\n}\n</body>",
         "Valor\r\n"},
        {"references decode, except the ones innerHTML writes again",
         "<body>a&ccedil;&#227;o &amp; &lt;b&gt; &#38;</body>", "ação &amp; &lt;b&gt; &#38;"},
        {"no body element: the whole text", "<p>Sem corpo</p>", "Sem corpo"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(textoDaPaginaPortal(c.html), c.texto) << c.nome;
    }
}

TEST(ReconhecePagina, TellsThePortalsPagesApartByPathWhateverTheLetterCase) {
    struct Caso {
        const char* endereco;
        PaginaPortal pagina;
    };
    // Pages are told apart by path, ignoring letter case and query string. The lowercase
    // "visualizacaonfe" path is still Impressao, and the root or an unknown path is Outra.
    const Caso casos[] = {
        {"https://h/portal/consultaResumoCompletaAntiga.aspx?tipoConsulta=completa",
         PaginaPortal::Consulta},
        {"https://h/portal/visualizacaoNFe/completa/Default.aspx", PaginaPortal::Resultado},
        {"https://h/portal/visualizacaonfe/completa/impressao.aspx?x=1", PaginaPortal::Impressao},
        {"https://h/portal/consultaCompleta.aspx?tipoConteudo=abc", PaginaPortal::ConsultaCompleta},
        {"https://h/portal/inexistente_completa.aspx", PaginaPortal::Inexistente},
        {"https://h/portal/erro.aspx", PaginaPortal::Outra},
        {"https://h/", PaginaPortal::Outra},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(reconhecePagina(c.endereco), c.pagina) << c.endereco;
    }
}

class PortalNFeTest : public ::testing::Test {
protected:
    // Each call builds a new PortalNFe over this fixture's server. It trusts the test CA, uses a
    // 10-second timeout, and passes the server's own kTipoConteudo.
    PortalNFe portal() {
        TransporteWeb t;
        t.timeoutMs = 10000;
        t.arquivoCA = teste::pkiTeste().caPem;
        return PortalNFe(t, servidor.endereco(), ServidorPortalTeste::kTipoConteudo);
    }

    // The server lives as long as the fixture, so every portal() in one test shares its notes, its
    // switches and its current captcha.
    ServidorPortalTeste servidor;
};

// What the stand-in's page of kTexto gives back: "&" as innerHTML writes it,
// and the last, empty line of the body.
std::string textoEsperado() {
    // kTexto has a single '&', so replacing the first one is enough: "CAFÉ & CIA" becomes "CAFÉ
    // &amp; CIA". A "\r\n" is then added for the body's empty last line.
    std::string texto = kTexto;
    texto.replace(texto.find('&'), 1, "&amp;");
    return texto + "\r\n";
}

TEST_F(PortalNFeTest, AKnownKeyWithTheRightCaptchaLeadsThroughTheResultPageToTheNotesText) {
    servidor.nota(kChave, kTexto);
    PortalNFe p = portal();
    // abreConsulta must come first. It returns the captcha image and prepares the form that
    // consulta sends.
    EXPECT_EQ(p.abreConsulta(), ServidorPortalTeste::imagemCaptcha());
    // Typed with blanks: only the digits go.
    const RespostaConsultaPortal r = p.consulta(
        "3520 0114 2001 6600 0187 5500 1000 0000 0710 0000 0076", servidor.captchaAtual());
    // Impressao is where the result page leads to. On failure, the final address is printed.
    EXPECT_EQ(r.pagina, PaginaPortal::Impressao) << r.endereco;
    EXPECT_EQ(r.texto, textoEsperado());
}

TEST_F(PortalNFeTest, ThePortalsOtherWaysAreReadAlike) {
    servidor.nota(kChave, kTexto);
    // The two switches make the server use a short captcha id and answer straight with the
    // consultaCompleta page. The text read back is the same as on the print page.
    servidor.idCaptchaCurto(true);
    servidor.diretoConsultaCompleta(true);
    PortalNFe p = portal();
    EXPECT_EQ(p.abreConsulta(), ServidorPortalTeste::imagemCaptcha());
    const RespostaConsultaPortal r = p.consulta(kChave, servidor.captchaAtual());
    EXPECT_EQ(r.pagina, PaginaPortal::ConsultaCompleta) << r.endereco;
    EXPECT_EQ(r.texto, textoEsperado());
}

TEST_F(PortalNFeTest, AWrongCaptchaLandsOnAnUnknownPageAndANewCaptchaThenWorks) {
    servidor.nota(kChave, kTexto);
    PortalNFe p = portal();
    p.abreConsulta();
    // A wrong captcha ends on erro.aspx, which is recognised as Outra and gives an empty text.
    const RespostaConsultaPortal errado = p.consulta(kChave, "ERRADO");
    EXPECT_EQ(errado.pagina, PaginaPortal::Outra);
    EXPECT_NE(errado.endereco.find("/portal/erro.aspx"), std::string::npos);
    EXPECT_TRUE(errado.texto.empty());
    // A captcha serves one query: without a new page there is no form.
    EXPECT_THROW(p.consulta(kChave, servidor.captchaAtual()), ErroWeb);

    // Opening the query again fetches a new captcha and form, and the same key then reaches
    // Impressao.
    p.abreConsulta();
    EXPECT_EQ(p.consulta(kChave, servidor.captchaAtual()).pagina, PaginaPortal::Impressao);
}

TEST_F(PortalNFeTest, AKeyThePortalDoesNotKnowGivesTheNotFoundPage) {
    // No servidor.nota call here, so the key is unknown and the answer is the not-found page.
    PortalNFe p = portal();
    p.abreConsulta();
    EXPECT_EQ(p.consulta(kChave, servidor.captchaAtual()).pagina, PaginaPortal::Inexistente);
}

TEST_F(PortalNFeTest, AQueryPageWithoutItsCaptchaSaysThatThePortalChanged) {
    servidor.semCaptcha(true);
    PortalNFe p = portal();
    try {
        p.abreConsulta();
        FAIL() << "a page without captcha was taken";
    } catch (const ErroWeb& e) {
        const std::string texto = e.what();
        // rfind with position 0 returns 0 only when the message starts with this text, which makes
        // this a prefix check.
        EXPECT_EQ(texto.rfind("Erro na recuperação dos dados caracteres de controle do site", 0),
                  0u)
            << texto;
        EXPECT_NE(texto.find("O portal pode ter mudado"), std::string::npos) << texto;
    }
    // Opening the query failed, so no query ever reached the server.
    EXPECT_EQ(servidor.consultasRecebidas(), 0);
}

TEST_F(PortalNFeTest, APortalWhoseCertificateIsNotTrustedIsRefused) {
    TransporteWeb t;
    // This CA file is not the test CA, so the server's certificate is refused and abreConsulta
    // throws ErroWeb.
    t.arquivoCA = teste::pkiTeste().caEstranhaPem;
    PortalNFe p(t, servidor.endereco(), ServidorPortalTeste::kTipoConteudo);
    EXPECT_THROW(p.abreConsulta(), ErroWeb);
}

}  // namespace
}  // namespace fiscora
