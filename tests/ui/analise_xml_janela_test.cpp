// The XML analysis window: a broken file is analysed at once with the
// parser's message; cleaning its control characters saves it (the original
// kept), after which it parses and shows; a word of the message is found
// at every place in the editor; a missing file leaves the field open.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>

#include "support/pasta_temporaria.h"
#include "ui/comum/prompt_janela.h"
#include "ui/dialogos/janela_analise_xml.h"

namespace fiscora {
namespace {

TEST(AnaliseXmlJanela, ABrokenFileIsAnalysedAtOnceAndCleaningMakesItParse) {
    teste::PastaTemporaria pasta;
    const auto arquivo =
        pasta.escreve("nota.xml", std::string("<NFe>\n\t<det nItem=\"1\">a\x02</det>\n</NFe>\n"));
    PromptJanela prompt;
    JanelaAnaliseXml janela(prompt);
    janela.defineArquivo(arquivo);

    EXPECT_FALSE(janela.edtArquivo().isEnabled());
    EXPECT_FALSE(janela.btnArquivo().isEnabled());
    EXPECT_TRUE(janela.mErro().toPlainText().contains(QStringLiteral("linha 2")))
        << janela.mErro().toPlainText().toStdString();
    EXPECT_TRUE(janela.mXml().toPlainText().contains(QStringLiteral("nItem")));
    EXPECT_TRUE(janela.mVisualizacao().toPlainText().isEmpty());

    janela.limpaEGrava();
    EXPECT_TRUE(janela.mErro().toPlainText().isEmpty())
        << janela.mErro().toPlainText().toStdString();
    EXPECT_EQ(pasta.le("nota.xml"), "<NFe>\n<det nItem=\"1\">a</det>\n</NFe>\n");
    EXPECT_EQ(pasta.le("nota.xml.orig"), "<NFe>\n\t<det nItem=\"1\">a\x02</det>\n</NFe>\n");
    EXPECT_FALSE(janela.mVisualizacao().toPlainText().isEmpty());
}

TEST(AnaliseXmlJanela, AWordOfTheMessageIsListedAtEveryPlaceAndSelected) {
    teste::PastaTemporaria pasta;
    const auto arquivo =
        pasta.escreve("nota.xml", "<NFe><det nItem=\"1\"/><det nItem=\"2\"/><x>nItem</x></NFe>");
    PromptJanela prompt;
    JanelaAnaliseXml janela(prompt);
    janela.defineArquivo(arquivo);
    janela.mErro().setPlainText(QStringLiteral("Atributo 'nItem' repetido"));
    QTextCursor cursor = janela.mErro().textCursor();
    cursor.select(QTextCursor::Document);
    janela.mErro().setTextCursor(cursor);

    janela.procuraPalavra();
    EXPECT_EQ(janela.lstOcorrencias().count(), 3);
    EXPECT_TRUE(janela.lstOcorrencias().item(0)->text().startsWith(QStringLiteral("11 - nItem")));
    EXPECT_EQ(janela.mXml().textCursor().selectedText(), QStringLiteral("nItem"));
    janela.vaiParaOcorrencia(2);
    EXPECT_EQ(janela.mXml().textCursor().selectionStart(), 40);
}

TEST(AnaliseXmlJanela, AFileThatIsGoneLeavesTheFieldEmptyForTheUser) {
    PromptJanela prompt;
    JanelaAnaliseXml janela(prompt);
    janela.defineArquivo("/nao/existe/nota.xml");
    EXPECT_TRUE(janela.edtArquivo().text().isEmpty());
    EXPECT_TRUE(janela.edtArquivo().isEnabled());
    EXPECT_TRUE(janela.btnArquivo().isEnabled());
}

}  // namespace
}  // namespace fiscora
