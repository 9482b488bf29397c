// The XML analysis tool's work: the parser's message for the files users
// bring (a control character, a truncated file, a DOCTYPE), the word a
// message names, its places in the text, the cleaning that keeps every
// real character, and the save that keeps the original once.

#include "fiscal/analise_xml.h"

#include <gtest/gtest.h>

#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

TEST(AnaliseXml, TheParserSaysWhereABrokenFileFailsAndRefusesADoctype) {
    const struct {
        const char* caso;
        std::string xml;
        std::string trecho;  // "" for a file that parses
    } casos[] = {
        {"good", "<NFe><nItem>1</nItem></NFe>", ""},
        {"control character", std::string("<NFe><x>a\x01") + "b</x></NFe>", "linha 1, coluna"},
        {"truncated", "<NFe><det nItem=\"1\"><prod>", "XML malformado"},
        {"doctype", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "DOCTYPE"},
    };
    for (const auto& c : casos) {
        const std::string erro = erroAnaliseXml(c.xml);
        if (c.trecho.empty()) {
            EXPECT_EQ(erro, "") << c.caso;
        } else {
            EXPECT_NE(erro.find(c.trecho), std::string::npos) << c.caso << ": " << erro;
        }
    }
}

TEST(AnaliseXml, TheWordIsBetweenApostrophesOrTheOneSelectedWord) {
    const std::pair<const char*, const char*> casos[] = {
        {"Element 'nItem' is not valid", "nItem"},
        {"  nItem  ", "nItem"},
        {"'só um apóstrofo", ""},
        {"tag mismatch: nItem", ""},
        {"", ""},
    };
    for (const auto& [selecao, palavra] : casos) EXPECT_EQ(palavraDaSelecao(selecao), palavra);
    EXPECT_EQ(ocorrencias(u"<nItem>1</nItem><x nItem=\"2\"/>", u"nItem"),
              (std::vector<std::size_t>{1, 10, 19}));
    EXPECT_TRUE(ocorrencias(u"<a/>", u"").empty());
}

TEST(AnaliseXml, CleaningDropsControlCharactersTabIncludedAndKeepsEveryRealCharacter) {
    EXPECT_EQ(semCaracteresDeControle("<a>\t<b>Ação €\x01\x1f</b>\r\n</a>\x7f"),
              "<a><b>Ação €</b>\r\n</a>\x7f");
}

TEST(AnaliseXml, TheFirstSaveKeepsTheOriginalBesideTheFileAndLaterOnesLeaveIt) {
    teste::PastaTemporaria pasta;
    const auto arquivo = pasta.escreve("nota.xml", "original\x01");
    gravaXmlCorrigido(arquivo, "primeira");
    gravaXmlCorrigido(arquivo, "segunda");
    EXPECT_EQ(pasta.le("nota.xml"), "segunda");
    EXPECT_EQ(pasta.le("nota.xml.orig"), "original\x01");
}

}  // namespace
}  // namespace fiscora
