// The DANFE read back as a person reads it: the text of its pages, the
// barcode of the first page, and nothing drawn outside the margins.

#include "report/danfe.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <regex>

#include "core/versao.h"
#include "fiscal/amostras.h"
#include "gerador_documentos.h"
#include "leitura_pdf.h"
#include "report/ambiente_grafico.h"
#include "report/formatos_impressao.h"

namespace fiscora::teste {
namespace {

using relatorio::OpcoesDanfe;

// Each test gets a fresh temporary folder, and all share one graphics environment. Without
// pdftotext, pdftoppm or zbarimg the test is skipped.
class Danfe : public ::testing::Test {
protected:
    void SetUp() override {
        if (!temFerramentasPdf()) GTEST_SKIP() << "pdftotext, pdftoppm ou zbarimg ausentes";
    }

    // Draws the note into a PDF and reads its pages' text.
    std::vector<std::string> desenha(const NFe& nfe, const OpcoesDanfe& opcoes = {}) {
        relatorio::gravaDanfePdf(nfe, opcoes, pdf());
        return paginasTexto(pasta_, pdf());
    }
    std::filesystem::path pdf() const { return pasta_ / "danfe.pdf"; }

    static relatorio::AmbienteGrafico& ambiente() {
        static relatorio::AmbienteGrafico a;
        return a;
    }

    PastaTemporaria pasta_;
    relatorio::AmbienteGrafico& ambiente_ = ambiente();
};

NFe umaNFe(const std::string& xml) {
    auto notas = leNFe(xml);
    if (notas.size() != 1) throw std::runtime_error("esperada uma NF-e");
    return notas.front();
}

// A fixed seed makes the generated note the same on every run. Only the item count varies.
std::string notaGerada(int itens, std::uint64_t semente = 7) {
    gerador::GeradorDocumentos g(semente);
    gerador::OpcoesNFe o;
    o.itens = itens;
    return g.geraNFe(o).xml;
}

// Each item's code made unique ("I00001", ...), so it can be found once.
std::string codigosUnicos(std::string xml) {
    std::size_t pos = 0;
    // 7 is the length of "<cProd>". Each code's contents are replaced in document order, and the
    // search resumes at fim, past the new text. The third <cProd> becomes "I00003".
    for (int i = 1; (pos = xml.find("<cProd>", pos)) != std::string::npos; ++i) {
        const auto fim = xml.find("</cProd>", pos);
        char codigo[16];
        std::snprintf(codigo, sizeof codigo, "I%05d", i);
        xml.replace(pos + 7, fim - pos - 7, codigo);
        pos = fim;
    }
    return xml;
}

// Builds numbered words joined by spaces, and pop_back drops the final space. ('A', 2) gives
// "A0001 A0002".
std::string palavrasNumeradas(char prefixo, int quantidade) {
    std::string r;
    char palavra[16];
    for (int i = 1; i <= quantidade; ++i) {
        std::snprintf(palavra, sizeof palavra, "%c%04d ", prefixo, i);
        r += palavra;
    }
    r.pop_back();
    return r;
}

// Lists the same codes codigosUnicos writes, in the same order, for esperaUmaVezEmOrdem.
std::vector<std::string> codigos(int n) {
    std::vector<std::string> r;
    char codigo[16];
    for (int i = 1; i <= n; ++i) {
        std::snprintf(codigo, sizeof codigo, "I%05d", i);
        r.emplace_back(codigo);
    }
    return r;
}

TEST_F(Danfe, EverySampleNoteShowsItsKeyTotalItemsAndAReadableBarcodeWithinTheMargins) {
    FISCORA_PULA_SEM_AMOSTRAS();
    int desenhadas = 0;
    for (const auto& entrada : std::filesystem::directory_iterator(pastaAmostras() / "nfe")) {
        SCOPED_TRACE(entrada.path().filename().string());
        std::vector<NFe> notas;
        try {
            notas = leNFe(leBytesXml(entrada.path()));
        } catch (const ErroXml&) {
            continue;  // the unreadable samples are the importer's concern
        }
        if (notas.empty()) continue;
        const NFe& nfe = notas.front();
        const auto paginas = desenha(nfe);
        esperaFolhas(paginas);
        const std::string primeira = semEspacos(paginas.front());
        EXPECT_NE(primeira.find(nfe.chave), std::string::npos);
        EXPECT_NE(primeira.find(relatorio::decimalBr(nfe.vNF, 2, 2)), std::string::npos);
        const std::string tudo = juntas(paginas);
        for (const ItemNFe& item : nfe.itens)
            EXPECT_GE(ocorrencias(semEspacos(tudo), semEspacos(item.cProd)), 1U) << item.cProd;
        EXPECT_EQ(codigoLido(pasta_, pdf()), nfe.chave);
        const QImage pagina = paginaImagem(pasta_, pdf(), 1, 60);
        ASSERT_FALSE(pagina.isNull());
        // The page is rendered at 60, the same value the margin check receives, with a 6.5 margin
        // for the DANFE.
        EXPECT_FALSE(desenhaForaDasMargens(pagina, 60, 6.5));
        ++desenhadas;
    }
    // More than 30 drawn samples keeps the test from passing when most samples are skipped.
    EXPECT_GT(desenhadas, 30);
}

TEST_F(Danfe, EveryItemAppearsOnceAndInOrderAcrossThePages) {
    // 300 items must run past three pages. Each page must repeat the key and the system line.
    for (const int itens : {1, 30, 300}) {
        SCOPED_TRACE(itens);
        const NFe nfe = umaNFe(codigosUnicos(notaGerada(itens)));
        const auto paginas = desenha(nfe);
        esperaFolhas(paginas);
        esperaUmaVezEmOrdem(juntas(paginas), codigos(itens));
        // The header, with the key, and the system line repeat on every page.
        const std::string sistema = semEspacos("Fiscora | " + std::string(enderecoProduto()));
        for (const auto& p : paginas) {
            EXPECT_NE(semEspacos(p).find(nfe.chave), std::string::npos);
            // Ligatures are removed from the page text before it is compared with the system line.
            EXPECT_NE(semEspacos(semLigaduras(p)).find(sistema), std::string::npos);
        }
        if (itens == 300) {
            EXPECT_GT(paginas.size(), 3U);
        }
        EXPECT_EQ(codigoLido(pasta_, pdf()), nfe.chave);
    }
}

TEST_F(Danfe, LongTextsWrapAndTheAdditionalInformationContinuesOnTheNextPages) {
    std::string xml = codigosUnicos(notaGerada(12));
    // Every description at the layout's 120 characters, with 500 of additional information.
    xml = std::regex_replace(xml, std::regex("<xProd>[^<]*</xProd>"),
                             "<xProd>" + std::string(100, 'X') + " descricao longa fim</xProd>");
    xml = std::regex_replace(xml, std::regex("</imposto>"),
                             "</imposto><infAdProd>" + palavrasNumeradas('A', 80) + "</infAdProd>");
    // 800 W-words go into the note's additional information, placed after </pag>. They must
    // continue across pages, each once and in order.
    xml = troca(xml, "</pag>",
                "</pag><infAdic><infCpl>" + palavrasNumeradas('W', 800) + "</infCpl></infAdic>");
    const NFe nfe = umaNFe(xml);
    const auto paginas = desenha(nfe);
    esperaFolhas(paginas);
    ASSERT_GT(paginas.size(), 1U);
    const std::string tudo = juntas(paginas);
    std::vector<std::string> palavras;
    for (int i = 1; i <= 800; ++i) {
        char p[16];
        std::snprintf(p, sizeof p, "W%04d", i);
        palavras.emplace_back(p);
    }
    esperaUmaVezEmOrdem(tudo, palavras);
    esperaUmaVezEmOrdem(tudo, codigos(12));
    // Each of the 12 items carries the same 80 A-words, so the last one, A0080, appears once per
    // item: 12 times.
    EXPECT_EQ(ocorrencias(tudo, "A0080"), 12U);
}

TEST_F(Danfe, ManyDuplicatesAreAllListed) {
    std::string cobranca =
        "<cobr><fat><nFat>F1</nFat><vOrig>600.00</vOrig><vDesc>0.00</vDesc>"
        "<vLiq>600.00</vLiq></fat>";
    // Sixty duplicates D001 to D060, with due months cycling 02 to 12 and then 01. The block ends
    // with "<pag>" again, so replacing "<pag>" keeps the payment group.
    for (int i = 1; i <= 60; ++i) {
        char dup[120];
        std::snprintf(dup, sizeof dup,
                      "<dup><nDup>D%03d</nDup><dVenc>2026-%02d-10</dVenc><vDup>10.00</vDup></dup>",
                      i, (i % 12) + 1);
        cobranca += dup;
    }
    cobranca += "</cobr><pag>";
    const NFe nfe = umaNFe(troca(codigosUnicos(notaGerada(40)), "<pag>", cobranca));
    const auto paginas = desenha(nfe);
    esperaFolhas(paginas);
    std::vector<std::string> duplicatas;
    for (int i = 1; i <= 60; ++i) {
        char d[8];
        std::snprintf(d, sizeof d, "D%03d", i);
        duplicatas.emplace_back(d);
    }
    // All 60 duplicates must fit on the first page, each once and in order. The 40 item codes
    // still span the pages.
    esperaUmaVezEmOrdem(paginas.front(), duplicatas);
    esperaUmaVezEmOrdem(juntas(paginas), codigos(40));
}

TEST_F(Danfe, HomologationAndCancellationAreMarkedOnEveryPage) {
    // 120 items give more than one page, and the generated note is in homologation (tpAmb 2).
    const NFe homologacao = umaNFe(notaGerada(120));
    ASSERT_EQ(homologacao.tpAmb, "2");
    OpcoesDanfe cancelada;
    cancelada.cancelada = true;
    const auto paginas = desenha(homologacao, cancelada);
    ASSERT_GT(paginas.size(), 1U);
    for (const auto& p : paginas) {
        EXPECT_EQ(ocorrencias(p, "SEM VALOR FISCAL"), 1U);
        EXPECT_EQ(ocorrencias(p, "CANCELADA"), 1U);
    }
    EXPECT_FALSE(desenhaForaDasMargens(paginaImagem(pasta_, pdf(), 1, 60), 60, 6.5));

    // In production (tpAmb 1) and not cancelled, no page carries either mark.
    const NFe producao = umaNFe(troca(notaGerada(1), "<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>"));
    for (const auto& p : desenha(producao)) {
        EXPECT_EQ(ocorrencias(p, "SEM VALOR FISCAL"), 0U);
        EXPECT_EQ(ocorrencias(p, "CANCELADA"), 0U);
    }
}

TEST_F(Danfe, ANoteThatAsksForLandscapeIsPrintedAcrossTheSheet) {
    // A print type of 2 in place of 1 asks for landscape. The rendered first page must then be
    // wider than it is tall and still hold every item and a readable barcode.
    const NFe nfe =
        umaNFe(troca(codigosUnicos(notaGerada(60)), "<tpImp>1</tpImp>", "<tpImp>2</tpImp>"));
    const auto paginas = desenha(nfe);
    esperaFolhas(paginas);
    esperaUmaVezEmOrdem(juntas(paginas), codigos(60));
    const QImage pagina = paginaImagem(pasta_, pdf(), 1, 60);
    EXPECT_GT(pagina.width(), pagina.height());
    EXPECT_FALSE(desenhaForaDasMargens(pagina, 60, 6.5));
    EXPECT_EQ(codigoLido(pasta_, pdf()), nfe.chave);
}

}  // namespace
}  // namespace fiscora::teste
