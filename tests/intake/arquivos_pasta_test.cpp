/*
 * Checks the folder helpers against real files, each test in a fresh temporary folder: counting
 * and listing files by a mask, telling empty folders apart, removing folders with or without their
 * contents, plus a character count and the fixed-width document labels.
 */
#include "intake/arquivos_pasta.h"

#include <gtest/gtest.h>

#include "intake/oferta.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

TEST(ArquivosPasta, CountsPlainVisibleFilesMatchingTheMaskIgnoringCase) {
    teste::PastaTemporaria pasta;
    pasta.escreve("a.xml", "");
    pasta.escreve("B.XML", "");
    pasta.escreve("c.pdf", "");
    pasta.escreve("semextensao", "");
    pasta.escreve(".oculto.xml", "");
    pasta.escreve("sub.xml/d.xml", "");  // a folder named like a file
    // The mask ignores case, so a.xml and B.XML match; .oculto.xml is hidden and sub.xml is a
    // folder, so neither counts.
    EXPECT_EQ(getQtdeArquivo(pasta.caminho(), "*.xml"), 2);
    EXPECT_EQ(getQtdeArquivo(pasta.caminho(), "?.PDF"), 1);
    // An empty mask takes every plain visible file (a.xml, B.XML, c.pdf and semextensao make 4); a
    // folder that does not exist gives 0 rather than an error.
    EXPECT_EQ(getQtdeArquivo(pasta.caminho(), ""), 4);
    EXPECT_EQ(getQtdeArquivo(pasta.caminho() / "falta", ""), 0);
}

TEST(ArquivosPasta, ListsInNameOrderWhateverTheCase) {
    teste::PastaTemporaria pasta;
    for (const char* nome : {"c.xml", "B.xml", "a.xml", "A.xml"}) pasta.escreve(nome, "");
    std::vector<std::string> nomes;
    for (const auto& p : arquivosDaPasta(pasta.caminho(), "*.xml")) {
        nomes.push_back(p.filename().string());
    }
    // Names are ordered without regard to case, and of two names equal but for case, A.xml comes
    // before a.xml.
    EXPECT_EQ(nomes, (std::vector<std::string>{"A.xml", "a.xml", "B.xml", "c.xml"}));
}

TEST(ArquivosPasta, RemovesOnlyEmptyFoldersWhenAsked) {
    teste::PastaTemporaria pasta;
    pasta.escreve("cheia/x/y.xml", "");
    std::filesystem::create_directories(pasta / "vazia");

    EXPECT_TRUE(pastaVazia(pasta / "vazia"));
    EXPECT_FALSE(pastaVazia(pasta / "cheia"));
    EXPECT_FALSE(pastaVazia(pasta / "falta"));

    // With true, a folder whose subfolder holds a file is refused and left whole; with false the
    // same folder goes together with its contents.
    EXPECT_FALSE(removePasta(pasta / "cheia", true));
    EXPECT_TRUE(std::filesystem::exists(pasta / "cheia/x/y.xml"));
    EXPECT_TRUE(removePasta(pasta / "vazia", true));
    EXPECT_TRUE(removePasta(pasta / "cheia", false));
    EXPECT_FALSE(std::filesystem::exists(pasta / "cheia"));
}

TEST(ArquivosPasta, RemovingAFolderNeverFollowsALinkOutOfIt) {
    teste::PastaTemporaria pasta;
    const auto alvo = pasta.escreve("fora/guardado.xml", "x");
    std::filesystem::create_directories(pasta / "apagar");
    // The link inside apagar points at a sibling folder: removal may delete the link but must
    // leave fora/guardado.xml in place.
    std::filesystem::create_directory_symlink(pasta / "fora", pasta / "apagar/link");
    EXPECT_TRUE(removePasta(pasta / "apagar", false));
    EXPECT_TRUE(std::filesystem::exists(alvo));
}

TEST(ArquivosPasta, CountsACharacter) {
    // Adjacent separators count one by one: "a;b;;c" has 3.
    EXPECT_EQ(contaCaractere(';', "a;b;;c"), 3);
    EXPECT_EQ(contaCaractere(';', ""), 0);
}

TEST(RotuloTipo, EveryLabelIsTwelveCharactersWide) {
    for (auto tipo : {TipoDocumento::Arquivo, TipoDocumento::NFe, TipoDocumento::CTe,
                      TipoDocumento::Cancelamento, TipoDocumento::CCe}) {
        // Each label is padded with blanks to 12 characters, including the short ones.
        EXPECT_EQ(std::string(rotuloTipo(tipo)).size(), 12u);
    }
    EXPECT_STREQ(rotuloTipo(TipoDocumento::Arquivo), "Arquivo     ");
    EXPECT_STREQ(rotuloTipo(TipoDocumento::CCe), "CC-e        ");
}

}  // namespace
}  // namespace fiscora
