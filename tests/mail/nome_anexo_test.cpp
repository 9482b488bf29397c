/*
 * Exercises the helpers that turn names found in mail into file names: limpaNomeArquivo swaps
 * forbidden characters, alinhaTexto pads or cuts text to a width, and one NomesAnexos object hands
 * out names for the attachments of a message. The object remembers the names it gave, numbering
 * repeats, until limpa clears that memory.
 */
#include "mail/nome_anexo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fiscora {
namespace {

TEST(LimpaNomeArquivo, TrocaPorSublinhadoCadaCaractereProibidoAteOsDeDoisBytes) {
    EXPECT_EQ(limpaNomeArquivo("a/b:c\\d|e\"f.xml"), "a_b_c_d_e_f.xml");
    // "º" and "°" each take two bytes in UTF-8, yet each becomes a single underscore, while the
    // accented letters of "ação" pass through untouched.
    EXPECT_EQ(limpaNomeArquivo("nº 1°.xml"), "n_ 1_.xml");
    EXPECT_EQ(limpaNomeArquivo("ação.xml"), "ação.xml");
}

TEST(AlinhaTexto, PreencheOuCortaNaLargura) {
    // The last argument picks the side: 2 fills on the left, 1 on the right, 0 splits the fill,
    // two each side here; text longer than the width is cut to its first six characters.
    EXPECT_EQ(alinhaTexto("12", 6, ' ', 2), "    12");
    EXPECT_EQ(alinhaTexto("12", 6, ' ', 1), "12    ");
    EXPECT_EQ(alinhaTexto("12", 6, '*', 0), "**12**");
    EXPECT_EQ(alinhaTexto("1234567", 6, ' ', 2), "123456");
}

// Whatever a stranger puts in a name, the file lands directly in the
// temporary folder.
TEST(NomesAnexos, NenhumNomeSaiDaPastaTemporaria) {
    const std::string longo(300, 'a');
    struct Caso {
        std::string arquivo, tipo;
    };
    const Caso casos[] = {{"../../x.xml", ""},
                          {"/etc/passwd", ""},
                          {"..", ""},
                          {".", ""},
                          {std::string("a\0b.xml", 7), ""},
                          {"", "\"../../y.xml\"; charset=x"},
                          {longo + ".xml", ""},
                          {"", ""},
                          {"C:\\Windows\\x.xml", ""}};
    NomesAnexos nomes;
    for (const auto& c : casos) {
        const std::string nome = nomes.nomePara(c.arquivo, c.tipo);
        SCOPED_TRACE(nome);
        const std::filesystem::path p(nome);
        EXPECT_EQ(p.filename().string(), nome);
        EXPECT_NE(nome, "..");
        EXPECT_NE(nome, ".");
        EXPECT_EQ(nome.find('/'), std::string::npos);
        EXPECT_EQ(nome.find('\0'), std::string::npos);
        EXPECT_LE(nome.size(), 210u);
        EXPECT_TRUE(p.has_extension());
    }
    // The loop already asked this object for a name with both arguments empty, so the same request
    // now gets the second number.
    EXPECT_EQ(nomes.nomePara("", ""), "anexo (2).xml");
    // The long name is cut to 200 characters that keep the extension, 196 'a' then ".xml", so from
    // position 195 only "a.xml" is left.
    EXPECT_EQ(NomesAnexos().nomePara(longo + ".xml", "").substr(195), "a.xml");
}

TEST(NomesAnexos, DoisAnexosDeMesmoNomeNaMesmaMensagemNaoSeSobrepoem) {
    NomesAnexos nomes;
    EXPECT_EQ(nomes.nomePara("nota.xml", ""), "nota.xml");
    // Repeats match without regard to case, and the number counts every earlier use of the name in
    // this object, so the third "nota.xml" becomes (3).
    EXPECT_EQ(nomes.nomePara("NOTA.xml", ""), "NOTA (2).xml");
    EXPECT_EQ(nomes.nomePara("nota.xml", ""), "nota (3).xml");
    EXPECT_EQ(nomes.nomePara("", "nota"), "nota (4).xml");  // ".xml" added, then numbered
    // After limpa, the names of the previous message no longer count.
    nomes.limpa();
    EXPECT_EQ(nomes.nomePara("nota.xml", ""), "nota.xml");
}

}  // namespace
}  // namespace fiscora
