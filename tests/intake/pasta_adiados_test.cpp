// The files a folder run holds back (an event before its note, a file that
// met another program's work) and offers again when the root's other files
// are done.

#include <gtest/gtest.h>

#include "execucao_pasta.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;
using teste::LinhaJornal;
using teste::LinhaLog;
using teste::naoReconhecido;

// Records every aoConcluirArquivo call, so each test can check that a file held back and offered
// again is concluded only once, with its final flags.
class AdiadosTest : public teste::ExecucaoPasta {
protected:
    AdiadosTest() {
        // Keeps only the file name, plus jaExistia, naoReconhecido and falhou copied from the
        // SituacaoArquivo.
        eventos.aoConcluirArquivo = [this](const fs::path& arquivo, const SituacaoArquivo& s) {
            concluidos.push_back(
                {arquivo.filename().string(), s.jaExistia, s.naoReconhecido, s.falhou});
        };
    }

    // The journal between the start lines and the end line of the root.
    std::vector<std::string> linhasArquivos() const {
        // Drops the three lines that every root run starts with and its closing line; in the first
        // test this leaves the two outcomes and the blank separator between them. The journal
        // needs at least four lines, or the range is invalid.
        auto textos = journal.textos();
        return {textos.begin() + 3, textos.end() - 1};
    }

    struct Concluido {
        std::string nome;
        bool jaExistia, naoReconhecido, falhou;
        // The defaulted comparison lets EXPECT_EQ compare whole vectors of records member by
        // member.
        bool operator==(const Concluido&) const = default;
    };
    std::vector<Concluido> concluidos;
};

TEST_F(AdiadosTest, AnEventBeforeItsNoteIsFiledInTheSameRunAndMovedOnlyThen) {
    // SEFAZ's own names: the event sorts before its note.
    pasta.escreve("entrada/K-110110-procEventoNFe.xml", "<evento/>");
    // Name order puts the event file first, since '1' sorts before 'p'.
    pasta.escreve("entrada/K-procNFe.xml", "<nfe/>");
    config.Processamento.DirMove = (pasta / "mover").string();

    EXPECT_TRUE(run().processaPasta(raiz.string(), true, true));

    // The event is offered in the folder's pass, held back, and then offered once more after the
    // note was filed.
    EXPECT_EQ(oferecidos, (std::vector<std::string>{"K-110110-procEventoNFe.xml", "K-procNFe.xml",
                                                    "K-110110-procEventoNFe.xml"}));
    // The blank line marks where the pass over held-back files begins.
    EXPECT_EQ(linhasArquivos(), (std::vector<std::string>{
                                    "PROCESSADO   - NF-e         : [ K-procNFe.xml ]",
                                    " ",
                                    "PROCESSADO   - CC-e         : [ K-110110-procEventoNFe.xml ]",
                                }));
    EXPECT_TRUE(registros().empty());
    EXPECT_TRUE(fs::is_empty(raiz));
    // With DirMove set, the event ends up in the move folder and the root is left empty.
    EXPECT_TRUE(fs::exists(pasta / "mover" / "K-110110-procEventoNFe.xml"));
    // Only final outcomes are reported: the event's first offer, when it was held back, produced
    // no conclusion.
    EXPECT_EQ(concluidos,
              (std::vector<Concluido>{{"K-procNFe.xml", false, false, false},
                                      {"K-110110-procEventoNFe.xml", false, false, false}}));
}

TEST_F(AdiadosTest, AnEventWhoseNoteNeverComesIsReportedOnceAtTheEnd) {
    pasta.escreve("entrada/K-110111-procEventoNFe.xml", "<evento/>");
    config.Processamento.DirMove = (pasta / "mover").string();
    config.Processamento.MoveNRec = true;

    run().processaPasta(raiz.string(), true, true);

    // One offer in the folder's pass and one in the pass over held-back files.
    EXPECT_EQ(oferecidos.size(), 2u);
    // Index 4 is the first line after the three start lines and the blank separator, which is the
    // first line of the held-back pass.
    EXPECT_EQ(journal.linhas.at(4),
              (LinhaJornal{"IGNORADO     - Arquivo      : [ K-110111-procEventoNFe.xml ]",
                           CorJornal::Roxo, false}));
    EXPECT_EQ(linhasArquivos().size(), 2u);
    // The single log row marks the event as not recognised, and MoveNRec sends the file to
    // DirMove.
    EXPECT_EQ(registros(), (std::vector<LinhaLog>{{naoReconhecido, "A", "M", "0",
                                                   emRaiz("K-110111-procEventoNFe.xml")}}));
    EXPECT_TRUE(fs::exists(pasta / "mover" / "K-110111-procEventoNFe.xml"));
    EXPECT_EQ(concluidos,
              (std::vector<Concluido>{{"K-110111-procEventoNFe.xml", false, true, false}}));
}

TEST_F(AdiadosTest, AFileThatMetAnotherProgramsWorkIsOfferedAgainAndFiled) {
    pasta.escreve("entrada/a.xml", "<conflito/>");
    pasta.escreve("entrada/b.xml", "<nfe/>");
    config.Saidas.DelArq = true;
    // a.xml meets the other program's work only on its first offer, so its second offer files it
    // after b.xml.
    conflitos = 1;

    run().processaPasta(raiz.string(), true, true);

    EXPECT_EQ(oferecidos, (std::vector<std::string>{"a.xml", "b.xml", "a.xml"}));
    EXPECT_EQ(linhasArquivos(), (std::vector<std::string>{
                                    "PROCESSADO   - NF-e         : [ b.xml ]",
                                    " ",
                                    "PROCESSADO   - NF-e         : [ a.xml ]",
                                }));
    EXPECT_TRUE(registros().empty());
    EXPECT_TRUE(fs::is_empty(raiz));
}

TEST_F(AdiadosTest, AFileStillInTheWayAfterEveryPassStaysForTheNextRun) {
    pasta.escreve("entrada/a.xml", "<conflito/>");
    config.Saidas.DelArq = true;
    config.Processamento.DelArqErro = true;
    config.Processamento.DirMove = (pasta / "mover").string();
    // There are more conflicts than passes, so the file never gets through.
    conflitos = 100;
    run().defineLimitesLote({500, std::chrono::milliseconds(1)});

    run().processaPasta(raiz.string(), true, true);

    // Once in the folder's pass, then in each pass over the held-back files.
    EXPECT_EQ(oferecidos, std::vector<std::string>(6, "a.xml"));
    // The failure is journalled in red once, in the held-back pass, with one log row naming the
    // exception.
    EXPECT_EQ(journal.linhas.at(4),
              (LinhaJornal{"IGNORADO     - Arquivo      : [ a.xml ]", CorJornal::Vermelho, false}));
    EXPECT_EQ(registros(),
              (std::vector<LinhaLog>{{"Exception >> deadlock", "A", "M", "", emRaiz("a.xml")}}));
    // Neither moved nor deleted, whatever the settings say about failures.
    EXPECT_TRUE(fs::exists(raiz / "a.xml"));
    EXPECT_FALSE(fs::exists(pasta / "mover" / "a.xml"));
    // falhou is set, and the file is concluded once despite its six offers.
    EXPECT_EQ(concluidos, (std::vector<Concluido>{{"a.xml", false, false, true}}));
}

TEST_F(AdiadosTest, AnEventWaitsWhileItsNoteIsHeldBackByAnotherProgram) {
    pasta.escreve("entrada/K-110110-procEventoNFe.xml", "<evento/>");
    pasta.escreve("entrada/K-procNFe.xml", "<conflito/>");
    // The note conflicts on its first two offers, so the event is held back with it until the note
    // gets through on its third offer.
    conflitos = 2;
    run().defineLimitesLote({500, std::chrono::milliseconds(1)});

    run().processaPasta(raiz.string(), true, true);

    // The note comes first in every pass; the event waits with it.
    EXPECT_EQ(oferecidos,
              (std::vector<std::string>{"K-110110-procEventoNFe.xml", "K-procNFe.xml",
                                        "K-procNFe.xml", "K-110110-procEventoNFe.xml",
                                        "K-procNFe.xml", "K-110110-procEventoNFe.xml"}));
    // Nothing is filed before the separator, and the two held-back passes share a single blank
    // line.
    EXPECT_EQ(linhasArquivos(), (std::vector<std::string>{
                                    " ",
                                    "PROCESSADO   - NF-e         : [ K-procNFe.xml ]",
                                    "PROCESSADO   - CC-e         : [ K-110110-procEventoNFe.xml ]",
                                }));
    EXPECT_TRUE(registros().empty());
}

// Both programs store the same event at the end of their runs.
TEST_F(AdiadosTest, AnEventThatMeetsAnotherProgramsWorkWhenOfferedAgainWaitsAnotherPass) {
    pasta.escreve("entrada/K-110110-procEventoNFe.xml", "<evento/>");
    pasta.escreve("entrada/K-procNFe.xml", "<nfe/>");
    // Here the note goes through at once, and the event meets the conflicts instead.
    conflitosEvento = 2;
    run().defineLimitesLote({500, std::chrono::milliseconds(1)});

    run().processaPasta(raiz.string(), true, true);

    // There are five offers in all, yet the journal shows only one separator.
    EXPECT_EQ(oferecidos.size(), 5u);
    EXPECT_EQ(linhasArquivos(), (std::vector<std::string>{
                                    "PROCESSADO   - NF-e         : [ K-procNFe.xml ]",
                                    " ",
                                    "PROCESSADO   - CC-e         : [ K-110110-procEventoNFe.xml ]",
                                }));
    EXPECT_TRUE(registros().empty());
}

TEST_F(AdiadosTest, AStoppedRunLeavesTheHeldBackFilesUntouched) {
    pasta.escreve("entrada/a.xml", "<evento/>");
    pasta.escreve("entrada/b.xml", "<nfe/>");
    pasta.escreve("entrada/c.xml", "<nfe/>");
    config.Saidas.DelArq = true;
    // Raising the stop flag while b.xml is offered ends the run before c.xml and before the
    // held-back pass.
    aoOferecer = [this](const fs::path& p) {
        if (p.filename() == "b.xml") parar = true;
    };

    EXPECT_FALSE(run().processaPasta(raiz.string(), true, true));

    EXPECT_EQ(oferecidos, (std::vector<std::string>{"a.xml", "b.xml"}));
    // a.xml was held back and stays; b.xml was filed and then deleted under DelArq; c.xml was
    // never offered.
    EXPECT_TRUE(fs::exists(raiz / "a.xml"));
    EXPECT_FALSE(fs::exists(raiz / "b.xml"));
    EXPECT_TRUE(fs::exists(raiz / "c.xml"));
    EXPECT_TRUE(registros().empty());
    // No journal line mentions the held-back file.
    for (const auto& linha : journal.textos()) EXPECT_EQ(linha.find("a.xml"), std::string::npos);
}

TEST_F(AdiadosTest, SubfoldersEmptiedByTheLastPassAreRemovedButNeverTheRoot) {
    pasta.escreve("entrada/a/b/K-110110-procEventoNFe.xml", "<evento/>");
    pasta.escreve("entrada/K-procNFe.xml", "<nfe/>");
    config.Saidas.ProcSubPastas = true;
    config.Saidas.DelArq = true;
    config.Processamento.DelDirVazio = true;

    run().processaPasta(raiz.string(), true, true);

    // Offered names are relative to the root, so the nested event shows its subfolders.
    EXPECT_EQ(oferecidos.back(), "a/b/K-110110-procEventoNFe.xml");
    EXPECT_TRUE(fs::is_directory(raiz));
    // DelDirVazio removed a and a/b after the last pass, while the root stays as an empty
    // directory.
    EXPECT_TRUE(fs::is_empty(raiz));
}

}  // namespace
}  // namespace fiscora
