/*
 * Exercises trataArquivo, which decides after an intake attempt whether a file stays in its entry
 * folder, goes to the move folder or is deleted. The main test is a table: each Caso sets the
 * DirMove, DelArq, DelArqEx, MoveNRec, DelArqNRec and DelArqErro settings from a Regras. It then
 * passes four files with different SituacaoArquivo values through trataArquivo and compares where
 * each one ended, as read by fimDe. The other tests cover the PDF that shares the XML's name and a
 * move folder equal to the entry folder.
 */
#include "intake/trata_arquivo.h"

#include <gtest/gtest.h>

#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// Where a file ended: left in its folder, in the move folder, or gone.
enum class Fim { Fica, Movido, Apagado };

// One flag per setting. dirMove chooses between the mover path and an empty DirMove.
struct Regras {
    bool dirMove = false;
    bool delArq = false;
    bool delArqEx = false;
    bool moveNRec = false;
    bool delArqNRec = false;
    bool delArqErro = false;
};

struct Caso {
    const char* nome;
    Regras regras;
    Fim importado, existente, naoReconhecido, falhou;
};

class TrataArquivoTest : public ::testing::Test {
protected:
    // The entry folder is checked first, so a file found in both places counts as Fica. subpasta
    // lets a caller look under a kept folder structure.
    Fim fimDe(const std::string& nome, const fs::path& subpasta = {}) const {
        if (fs::exists(raiz / subpasta / nome)) return Fim::Fica;
        if (fs::exists(mover / subpasta / nome)) return Fim::Movido;
        return Fim::Apagado;
    }

    teste::PastaTemporaria pasta;
    fs::path raiz = pasta / "entrada";
    fs::path mover = pasta / "mover";
    Configuracao config;
};

TEST_F(TrataArquivoTest, EachSettingSendsEachKindOfFileWhereItBelongs) {
    using enum Fim;
    // A document already on file counts as not recognised as well, so the
    // rules for unrecognised files reach it too.
    const Caso casos[] = {
        {"nada", {}, Fica, Fica, Fica, Fica},
        {"DirMove", {.dirMove = true}, Movido, Movido, Movido, Movido},
        {"DelArq", {.delArq = true}, Apagado, Apagado, Apagado, Apagado},
        {"DelArq+DirMove", {.dirMove = true, .delArq = true}, Movido, Movido, Movido, Movido},
        {"DelArqEx", {.delArqEx = true}, Fica, Apagado, Fica, Fica},
        {"DelArqNRec", {.delArqNRec = true}, Fica, Apagado, Apagado, Fica},
        {"MoveNRec sem DirMove", {.moveNRec = true}, Fica, Fica, Fica, Fica},
        {"MoveNRec vence DelArqNRec",
         {.moveNRec = true, .delArqNRec = true},
         Fica,
         Fica,
         Fica,
         Fica},
        {"DelArqErro", {.delArqErro = true}, Fica, Fica, Fica, Apagado},
        {"DelArqErro+DirMove",
         {.dirMove = true, .delArqErro = true},
         Movido,
         Movido,
         Movido,
         Movido},
        {"DelArqNRec+DirMove",
         {.dirMove = true, .delArqNRec = true},
         Movido,
         Movido,
         Movido,
         Movido},
    };
    // Four kinds of file: imported, already on file, unrecognised and failed. Each has a fixed
    // name so fimDe can find it.
    const std::pair<const char*, SituacaoArquivo> tipos[] = {
        {"imp.xml", {}},
        {"exi.xml", {.jaExistia = true, .naoReconhecido = true}},
        {"nrec.xml", {.naoReconhecido = true}},
        {"falha.xml", {.falhou = true}},
    };
    // Read together, the rows show that DirMove overrides every deletion flag, that MoveNRec does
    // nothing without DirMove yet still blocks DelArqNRec, and that DelArqEx touches only the file
    // already on file.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Both folders are wiped for each case, so a file left by the previous row cannot be read
        // as Fica or Movido.
        fs::remove_all(raiz);
        fs::remove_all(mover);
        config.Processamento.DirMove = caso.regras.dirMove ? mover.string() : "";
        config.Saidas.DelArq = caso.regras.delArq;
        config.Saidas.DelArqEx = caso.regras.delArqEx;
        config.Processamento.MoveNRec = caso.regras.moveNRec;
        config.Processamento.DelArqNRec = caso.regras.delArqNRec;
        config.Processamento.DelArqErro = caso.regras.delArqErro;
        for (const auto& [nome, situacao] : tipos) {
            // escreve returns the written file's path, and that path is what trataArquivo
            // receives.
            trataArquivo(config, raiz, pasta.escreve(fs::path("entrada") / nome, "<x/>"), situacao);
        }
        EXPECT_EQ(fimDe("imp.xml"), caso.importado);
        EXPECT_EQ(fimDe("exi.xml"), caso.existente);
        EXPECT_EQ(fimDe("nrec.xml"), caso.naoReconhecido);
        EXPECT_EQ(fimDe("falha.xml"), caso.falhou);
    }
}

TEST_F(TrataArquivoTest, TheCompanionPdfTravelsWithItsXml) {
    config.Processamento.DirMove = mover.string();
    // Only NOTA.PDF follows nota.xml, so the match ignores case but needs the same stem. With
    // MoveEstru the a/b part is kept under mover; without it, both files land at mover's top
    // level.
    for (const bool estrutura : {false, true}) {
        SCOPED_TRACE(estrutura);
        fs::remove_all(raiz);
        fs::remove_all(mover);
        config.Processamento.MoveEstru = estrutura;
        const auto xml = pasta.escreve("entrada/a/b/nota.xml", "<nfe/>");
        pasta.escreve("entrada/a/b/NOTA.PDF", "%PDF");
        pasta.escreve("entrada/a/b/outra.PDF", "%PDF");

        trataArquivo(config, raiz, xml, {});

        const fs::path sub = estrutura ? "a/b" : "";
        EXPECT_TRUE(fs::exists(mover / sub / "nota.xml"));
        EXPECT_TRUE(fs::exists(mover / sub / "NOTA.PDF"));
        EXPECT_FALSE(fs::exists(raiz / "a/b/nota.xml"));
        EXPECT_FALSE(fs::exists(raiz / "a/b/NOTA.PDF"));
        EXPECT_TRUE(fs::exists(raiz / "a/b/outra.PDF"));
    }
}

// With DelArq alone, the PDF with the same stem is deleted along with the XML, leaving the entry
// folder empty.
TEST_F(TrataArquivoTest, DeletingTakesTheCompanionPdfToo) {
    config.Saidas.DelArq = true;
    const auto xml = pasta.escreve("entrada/nota.xml", "<nfe/>");
    pasta.escreve("entrada/nota.PDF", "%PDF");
    trataArquivo(config, raiz, xml, {});
    EXPECT_TRUE(fs::is_empty(raiz));
}

// DirMove names the entry folder itself. The file must keep its content rather than be emptied or
// removed by moving it onto itself.
TEST_F(TrataArquivoTest, AFileMovedOntoItselfStaysIntact) {
    config.Processamento.DirMove = raiz.string();
    const auto xml = pasta.escreve("entrada/nota.xml", "<nfe/>");
    trataArquivo(config, raiz, xml, {});
    EXPECT_EQ(pasta.le("entrada/nota.xml"), "<nfe/>");
}

}  // namespace
}  // namespace fiscora
