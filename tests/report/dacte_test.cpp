// The DACTE read back as a person reads it: the text of its pages, the
// barcode of the first page, and nothing drawn outside the margins.

#include "report/dacte.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>

#include "fiscal/amostras.h"
#include "gerador_documentos.h"
#include "leitura_pdf.h"
#include "report/ambiente_grafico.h"
#include "report/formatos_impressao.h"

namespace fiscora::teste {
namespace {

using relatorio::OpcoesDacte;

// The DACTE's narrowest margin is the right one, 5.1 mm.
constexpr double kMargemDacte = 4.8;

// Each test gets a fresh temporary folder. All tests share one graphics environment, made on first
// use and kept until the program ends. Without the PDF tools the test is skipped instead of
// failed.
class Dacte : public ::testing::Test {
protected:
    void SetUp() override {
        if (!temFerramentasPdf()) GTEST_SKIP() << "pdftotext, pdftoppm ou zbarimg ausentes";
    }

    // Each drawing overwrites the same dacte.pdf, so later calls to pdf(), codigoLido and
    // paginaImagem see the latest drawing.
    std::vector<std::string> desenha(const CTe& cte, const OpcoesDacte& opcoes = {}) {
        relatorio::gravaDactePdf(cte, opcoes, pdf());
        return paginasTexto(pasta_, pdf());
    }
    std::filesystem::path pdf() const { return pasta_ / "dacte.pdf"; }

    static relatorio::AmbienteGrafico& ambiente() {
        static relatorio::AmbienteGrafico a;
        return a;
    }

    PastaTemporaria pasta_;
    // Initialising this member makes sure the graphics environment exists before any test body
    // draws.
    relatorio::AmbienteGrafico& ambiente_ = ambiente();
};

// Anything other than exactly one CT-e throws, which fails the calling test.
CTe umCTe(const std::string& xml) {
    auto conhecimentos = leCTe(xml);
    if (conhecimentos.size() != 1) throw std::runtime_error("esperado um CT-e");
    return conhecimentos.front();
}

// NF-e keys that differ in their number, so each can be found once.
std::vector<std::string> chavesNFe(int quantidade) {
    std::vector<std::string> chaves;
    for (int i = 1; i <= quantidade; ++i) {
        char chave[64];
        // Places i twice in eight-digit fields. For i = 1 this gives 26 fixed digits + 00000001 +
        // 1 + 00000001 + 0, 44 digits in all, and no key is a part of another.
        std::snprintf(chave, sizeof chave, "35260112345678000199550010%08d1%08d0", i, i);
        chaves.emplace_back(chave);
    }
    return chaves;
}

// A fixed seed gives the same XML on every run, with the given keys as the originating NF-e
// documents.
std::string cteGerado(const std::vector<std::string>& chaves, std::uint64_t semente = 5) {
    gerador::GeradorDocumentos g(semente);
    gerador::OpcoesCTe o;
    o.chavesNFe = chaves;
    return g.geraCTe(o).xml;
}

// Turns the keys into the grouped form the DACTE prints, so they can be found in the extracted
// text.
std::vector<std::string> agrupadas(const std::vector<std::string>& chaves) {
    std::vector<std::string> r;
    for (const auto& c : chaves) r.push_back(relatorio::chaveEmGrupos(c));
    return r;
}

TEST_F(Dacte, EverySampleShowsItsKeyTotalsModalAndAReadableBarcodeWithinTheMargins) {
    FISCORA_PULA_SEM_AMOSTRAS();
    const std::vector<std::pair<std::string, std::string>> modais{
        {"01", "RODOVIÁRIO"},  {"02", "AÉREO"},      {"03", "AQUAVIÁRIO"},
        {"04", "FERROVIÁRIO"}, {"05", "DUTOVIÁRIO"}, {"06", "MULTIMODAL"}};
    int desenhados = 0;
    for (const auto& entrada : std::filesystem::directory_iterator(pastaAmostras() / "cte")) {
        SCOPED_TRACE(entrada.path().filename().string());
        std::vector<CTe> conhecimentos;
        try {
            conhecimentos = leCTe(leBytesXml(entrada.path()));
        } catch (const ErroXml&) {
            continue;  // the unreadable samples are the importer's concern
        }
        if (conhecimentos.empty()) continue;
        const CTe& cte = conhecimentos.front();
        const auto paginas = desenha(cte);
        esperaFolhas(paginas);
        // With spacing removed, a key or amount that layout split with spaces still matches.
        // decimalBr(..., 2, 2) formats the totals the way the page shows them.
        const std::string primeira = semEspacos(paginas.front());
        EXPECT_NE(primeira.find(cte.chave), std::string::npos);
        EXPECT_NE(primeira.find(relatorio::decimalBr(cte.vTPrest, 2, 2)), std::string::npos);
        EXPECT_NE(primeira.find(relatorio::decimalBr(cte.vRec, 2, 2)), std::string::npos);
        for (const auto& [codigo, nome] : modais) {
            if (cte.modal == codigo) {
                // The modal name is searched in the raw first page, since "MODAL " and the name
                // keep their space.
                EXPECT_NE(paginas.front().find("MODAL " + nome), std::string::npos);
            }
        }
        const std::string tudo = semEspacos(juntas(paginas));
        for (const auto& doc : cte.documentos) {
            if (!doc.chave.empty()) {
                EXPECT_NE(tudo.find(doc.chave), std::string::npos);
            }
        }
        // A field of each modal, as written.
        for (const auto& [caminho, valor] : cte.infModal.campos) {
            if (caminho == "RNTRC" || caminho == "nMinu" || caminho == "xNavio" ||
                caminho == "fluxo" || caminho == "COTM" || caminho == "TAF") {
                // The value is also compared without spaces, as the joined text is.
                EXPECT_NE(tudo.find(semEspacos(valor)), std::string::npos) << caminho;
            }
        }
        EXPECT_EQ(codigoLido(pasta_, pdf()), cte.chave);
        const QImage pagina = paginaImagem(pasta_, pdf(), 1, 60);
        ASSERT_FALSE(pagina.isNull());
        // The page is rendered at 60, the same value the margin check is given.
        EXPECT_FALSE(desenhaForaDasMargens(pagina, 60, kMargemDacte));
        ++desenhados;
    }
    // More than 15 drawn samples keeps the test from passing when most samples are skipped as
    // unreadable or empty.
    EXPECT_GT(desenhados, 15);
}

TEST_F(Dacte, EveryOriginatingDocumentAppearsOnceAndInOrderAcrossThePages) {
    // One key fits on the first page. 300 keys must run past two pages, and the header with the
    // key must repeat on each of them.
    for (const int quantidade : {1, 40, 300}) {
        SCOPED_TRACE(quantidade);
        const auto chaves = chavesNFe(quantidade);
        const CTe cte = umCTe(cteGerado(chaves));
        const auto paginas = desenha(cte);
        esperaFolhas(paginas);
        // Each grouped key must appear exactly once and in list order, so a page break neither
        // drops nor repeats one.
        esperaUmaVezEmOrdem(juntas(paginas), agrupadas(chaves));
        // The header, with the key, repeats on every page.
        for (const auto& p : paginas) EXPECT_NE(semEspacos(p).find(cte.chave), std::string::npos);
        if (quantidade == 300) {
            EXPECT_GT(paginas.size(), 2U);
        }
        EXPECT_EQ(codigoLido(pasta_, pdf()), cte.chave);
        for (int pagina = 1; pagina <= static_cast<int>(paginas.size()); ++pagina)
            EXPECT_FALSE(
                desenhaForaDasMargens(paginaImagem(pasta_, pdf(), pagina, 60), 60, kMargemDacte))
                << "página " << pagina;
    }
}

TEST_F(Dacte, LongObservationsContinueOnTheNextPages) {
    std::string palavras;
    std::vector<std::string> marcas;
    // 900 words W0001 to W0900 form an observation too long for one page. They go into a compl
    // block placed right after </ide>.
    for (int i = 1; i <= 900; ++i) {
        char p[16];
        std::snprintf(p, sizeof p, "W%04d", i);
        marcas.emplace_back(p);
        palavras += std::string(p) + " ";
    }
    const std::string xml = troca(cteGerado(chavesNFe(50)), "</ide>",
                                  "</ide><compl><xObs>" + palavras + "</xObs></compl>");
    const CTe cte = umCTe(xml);
    const auto paginas = desenha(cte);
    esperaFolhas(paginas);
    ASSERT_GT(paginas.size(), 1U);
    const std::string tudo = juntas(paginas);
    esperaUmaVezEmOrdem(tudo, marcas);
    // The 50 document keys must stay complete and in order while the observation spreads over the
    // pages.
    esperaUmaVezEmOrdem(tudo, agrupadas(chavesNFe(50)));
    for (int pagina = 1; pagina <= static_cast<int>(paginas.size()); ++pagina)
        EXPECT_FALSE(
            desenhaForaDasMargens(paginaImagem(pasta_, pdf(), pagina, 60), 60, kMargemDacte))
            << "página " << pagina;
}

TEST_F(Dacte, LongListsOfComponentsAndModalFieldsContinueWithTheObservations) {
    std::string componentes, lacres;
    std::vector<std::string> nomes, numeros;
    for (int i = 1; i <= 30; ++i) {
        char c[96];
        std::snprintf(c, sizeof c, "<Comp><xNome>C%03d</xNome><vComp>1.00</vComp></Comp>", i);
        componentes += c;
        // 13 is the length of "<Comp><xNome>", so the four characters copied are the name, such as
        // "C001".
        nomes.emplace_back(c + 13, 4);
    }
    for (int i = 1; i <= 40; ++i) {
        char l[64];
        std::snprintf(l, sizeof l, "<lacRodo><nLacre>L%03d</nLacre></lacRodo>", i);
        lacres += l;
        // 17 is the length of "<lacRodo><nLacre>", so the copy is the seal number, such as "L001".
        numeros.emplace_back(l + 17, 4);
    }
    std::string xml = troca(cteGerado(chavesNFe(60)), "</vRec>", "</vRec>" + componentes);
    // 8 is the length of "</RNTRC>", so the seals go right after the generated RNTRC field.
    const auto fimRntrc = xml.find("</RNTRC>") + 8;
    xml.insert(fimRntrc, lacres);
    const CTe cte = umCTe(xml);
    ASSERT_EQ(cte.componentes.size(), 32U);  // the generator's two, then these
    const auto paginas = desenha(cte);
    esperaFolhas(paginas);
    const std::string tudo = juntas(paginas);
    esperaUmaVezEmOrdem(tudo, nomes);
    // The modal's first fields stand in its block, below the observations
    // that hold the rest: each once.
    for (const auto& n : numeros) EXPECT_EQ(ocorrencias(tudo, n), 1U) << n;
    esperaUmaVezEmOrdem(tudo, agrupadas(chavesNFe(60)));
    for (int pagina = 1; pagina <= static_cast<int>(paginas.size()); ++pagina)
        EXPECT_FALSE(
            desenhaForaDasMargens(paginaImagem(pasta_, pdf(), pagina, 60), 60, kMargemDacte))
            << "página " << pagina;
}

TEST_F(Dacte, HomologationAndCancellationAreMarkedOnEveryPage) {
    // 200 keys force more than one page, and the generated CT-e is in homologation (tpAmb 2). Each
    // page must carry each mark exactly once.
    const CTe homologacao = umCTe(cteGerado(chavesNFe(200)));
    ASSERT_EQ(homologacao.tpAmb, "2");
    OpcoesDacte cancelado;
    cancelado.cancelado = true;
    const auto paginas = desenha(homologacao, cancelado);
    ASSERT_GT(paginas.size(), 1U);
    for (const auto& p : paginas) {
        EXPECT_EQ(ocorrencias(p, "SEM VALOR FISCAL"), 1U);
        EXPECT_EQ(ocorrencias(p, "CANCELADO"), 1U);
    }

    // In production (tpAmb 1) and without the cancelled option, no page carries either mark.
    const CTe producao =
        umCTe(troca(cteGerado(chavesNFe(1)), "<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>"));
    for (const auto& p : desenha(producao)) {
        EXPECT_EQ(ocorrencias(p, "SEM VALOR FISCAL"), 0U);
        EXPECT_EQ(ocorrencias(p, "CANCELADO"), 0U);
    }
}

TEST_F(Dacte, ACancellationStoredInTheFileIsRecognised) {
    EXPECT_FALSE(cteCanceladoNoArquivo(DocumentoXml::analisa(cteGerado(chavesNFe(1)))));
    // Changing the authorisation status 100 to 101 must be read as a cancellation from the file
    // itself.
    const std::string cancelado =
        troca(cteGerado(chavesNFe(1)), "<cStat>100</cStat>", "<cStat>101</cStat>");
    EXPECT_TRUE(cteCanceladoNoArquivo(DocumentoXml::analisa(cancelado)));

    // The generated checks above run before this skip, so they run even without the sample folder.
    FISCORA_PULA_SEM_AMOSTRAS();
    const auto pasta = pastaAmostras() / "cte";
    for (const char* nome : {"spedda-41200679549135000160570260000000141828508111-procCancCTe.xml",
                             "spedda-cte_hom_prot_canc.xml"})
        EXPECT_TRUE(cteCanceladoNoArquivo(DocumentoXml::analisa(leBytesXml(pasta / nome)))) << nome;
}

}  // namespace
}  // namespace fiscora::teste
