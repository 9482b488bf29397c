/*
 * Checks LeituraAntecipada, which reads and parses a known list of files on a worker ahead of the
 * caller and hands each one over through toma. The tests cover in-order delivery under the default
 * and the tightest limits, and asking for a later file so that the earlier ones are dropped. They
 * also cover requests for files already passed or never listed, a file deleted before it is read,
 * and destruction while the worker waits for room.
 */
#include "intake/leitura_antecipada.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gerador_documentos.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// A folder of generated notes, one file per note, with a stranger in the middle.
struct PastaDeNotas {
    teste::PastaTemporaria pasta;
    std::vector<fs::path> arquivos;
    std::vector<std::string> conteudos;

    // Writes `quantidade` files named n100.xml, n101.xml and so on, keeping their paths and
    // contents in the same order; file 2 holds markup that the NF-e importer turns down.
    explicit PastaDeNotas(int quantidade) {
        gerador::GeradorDocumentos gerador(7);
        gerador::OpcoesNFe opcoes;
        opcoes.itens = 2;
        for (int i = 0; i < quantidade; ++i) {
            const std::string nome = "n" + std::to_string(100 + i) + ".xml";
            const std::string xml = i == 2 ? "<naoNFe/>" : gerador.geraNFe(opcoes).xml;
            pasta.escreve(nome, xml);
            arquivos.push_back(pasta / nome);
            conteudos.push_back(xml);
        }
    }
};

TEST(LeituraAntecipada, HandsEachFileAsReadAndParsedInOrder) {
    // The second Limites allow one file and one byte ahead, which is less than any note, so each
    // file must still come through even when it alone is over the byte limit.
    for (const LeituraAntecipada::Limites limites :
         {LeituraAntecipada::Limites{}, LeituraAntecipada::Limites{.arquivos = 1, .bytes = 1}}) {
        PastaDeNotas notas(6);
        LeituraAntecipada leitura(notas.arquivos, limites);
        for (std::size_t i = 0; i < notas.arquivos.size(); ++i) {
            const auto lida = leitura.toma(notas.arquivos[i]);
            ASSERT_TRUE(lida.has_value()) << i;
            ASSERT_TRUE(lida->lida) << i;
            if (i == 2) {
                EXPECT_TRUE(lida->notas.empty());  // not an NF-e: the importer turns it down
                continue;
            }
            EXPECT_EQ(lida->bytes, notas.conteudos[i]) << i;
            ASSERT_EQ(lida->notas.size(), 1U);
            EXPECT_EQ(lida->notas[0].itens.size(), 2U);
        }
    }
}

TEST(LeituraAntecipada, SkippedFilesAreDroppedAndNothingIsHandedTwice) {
    PastaDeNotas notas(8);
    LeituraAntecipada leitura(notas.arquivos, {.arquivos = 2, .bytes = 1024 * 1024});
    // A file the run never offered (it vanished) is passed over.
    ASSERT_TRUE(leitura.toma(notas.arquivos[3]).has_value());
    EXPECT_FALSE(leitura.toma(notas.arquivos[1]).has_value());  // already behind
    EXPECT_FALSE(leitura.toma(notas.arquivos[3]).has_value());  // already handed
    EXPECT_FALSE(leitura.toma(notas.pasta / "outra.xml").has_value());
    // Files 4 to 6 are skipped in turn, and the last file still arrives with its full content.
    const auto ultima = leitura.toma(notas.arquivos[7]);
    ASSERT_TRUE(ultima.has_value());
    EXPECT_EQ(ultima->bytes, notas.conteudos[7]);
}

TEST(LeituraAntecipada, AFileGoneBeforeItIsReadIsReportedAsNotRead) {
    PastaDeNotas notas(2);
    fs::remove(notas.arquivos[1]);
    LeituraAntecipada leitura(notas.arquivos);
    EXPECT_TRUE(leitura.toma(notas.arquivos[0])->lida);
    // toma still returns a value for the deleted file; only its lida flag is false.
    EXPECT_FALSE(leitura.toma(notas.arquivos[1])->lida);
}

TEST(LeituraAntecipada, StopsCleanlyWithFilesStillUnread) {
    PastaDeNotas notas(30);
    LeituraAntecipada leitura(notas.arquivos, {.arquivos = 2, .bytes = 1024 * 1024});
    EXPECT_TRUE(leitura.toma(notas.arquivos[0])->lida);
    // Leaving the scope stops the worker while it waits for room.
}

}  // namespace
}  // namespace fiscora
