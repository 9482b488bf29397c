/*
 * Runs a folder intake over a tree of generated files, then checks which files are offered, in
 * what order, and what is left behind. Each test writes files under the fixture's entry folder,
 * sets configuration flags and calls processaPasta on the root. It then reads the offered names,
 * the journal and the file system. Folder order comes from the journal's loading lines, so those
 * lines are part of what is tested.
 */
#include <gtest/gtest.h>

#include "compactador.h"
#include "execucao_pasta.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// The journal, temporary folder, configuration, root, offered list, stop flag and offer hook all
// come from teste::ExecucaoPasta.
class SubpastasTest : public teste::ExecucaoPasta {
protected:
    // Each folder the walk loads writes "Carregando arquivos... [<folder>]\r\n". The rfind at
    // position 0 is a prefix test, and the last three characters "]\r\n" are cut, so "Carregando
    // arquivos... [/r/a/]\r\n" yields "/r/a/".
    std::vector<std::string> pastasCarregadas() const {
        std::vector<std::string> pastas;
        const std::string marca = "Carregando arquivos... [";
        for (const auto& l : journal.textos()) {
            if (l.rfind(marca, 0) == 0) {
                pastas.push_back(l.substr(marca.size(), l.size() - marca.size() - 3));
            }
        }
        return pastas;
    }
};

// Expected order: a/b before a, e after a, and the root last. ZIP and zip are both skipped, and so
// is c.d because of the dot in its name.
TEST_F(SubpastasTest, SubfoldersComeFirstDeepestFirstSkippingZipAndDottedNames) {
    for (const char* nome :
         {"a/b/1.xml", "a/2.xml", "3.xml", "ZIP/4.xml", "zip/5.xml", "c.d/6.xml", "e/7.xml"}) {
        pasta.escreve(fs::path("entrada") / nome, "<nfe/>");
    }
    config.Saidas.ProcSubPastas = true;
    run().processaPasta(raiz.string(), true, false);
    EXPECT_EQ(oferecidos, (std::vector<std::string>{"a/b/1.xml", "a/2.xml", "e/7.xml", "3.xml"}));
    const auto r = raiz.string();
    EXPECT_EQ(pastasCarregadas(),
              (std::vector<std::string>{r + "/a/b/", r + "/a/", r + "/e/", r + "/"}));

    // oferecidos keeps growing across runs, so it is cleared before the second pass, where only
    // the root's own file may appear.
    oferecidos.clear();
    config.Saidas.ProcSubPastas = false;
    run().processaPasta(raiz.string(), true, false);
    EXPECT_EQ(oferecidos, std::vector<std::string>{"3.xml"});
}

// c/3.xml holds a different root element, yet it still ends in the move folder under its relative
// path, like the others.
TEST_F(SubpastasTest, EmptiedSubfoldersAreRemovedButNeverTheRoot) {
    pasta.escreve("entrada/a/b/1.xml", "<nfe/>");
    pasta.escreve("entrada/a/2.xml", "<nfe/>");
    pasta.escreve("entrada/c/3.xml", "<outro/>");
    pasta.escreve("entrada/4.xml", "<nfe/>");
    config.Saidas.ProcSubPastas = true;
    config.Saidas.DelArq = true;
    config.Processamento.DelDirVazio = true;
    config.Processamento.DirMove = (pasta / "mover").string();
    config.Processamento.MoveEstru = true;

    run().processaPasta(raiz.string(), true, true);

    EXPECT_TRUE(fs::is_directory(raiz));
    EXPECT_TRUE(fs::is_empty(raiz));
    for (const char* nome : {"a/b/1.xml", "a/2.xml", "c/3.xml", "4.xml"}) {
        EXPECT_TRUE(fs::exists(pasta / "mover" / nome)) << nome;
    }
}

// The hook stops the walk at the first offer. processaPasta returns false, b is never read, and
// the empty c survives even though DelDirVazio is on.
TEST_F(SubpastasTest, AStoppedWalkProcessesAndRemovesNoFurtherFolder) {
    pasta.escreve("entrada/a/1.xml", "<nfe/>");
    pasta.escreve("entrada/b/2.xml", "<nfe/>");
    fs::create_directories(raiz / "c");
    config.Saidas.ProcSubPastas = true;
    config.Processamento.DelDirVazio = true;
    aoOferecer = [this](const fs::path&) { parar = true; };

    EXPECT_FALSE(run().processaPasta(raiz.string(), true, false));

    EXPECT_EQ(oferecidos, std::vector<std::string>{"a/1.xml"});
    EXPECT_TRUE(fs::exists(raiz / "b/2.xml"));
    EXPECT_TRUE(fs::is_directory(raiz / "c"));
}

// The archive in sub is unpacked and its entries are offered by bare name before the root's own
// z.xml. The unpack line directly follows sub's loading line, and the tmp/zip staging folder ends
// empty.
TEST_F(SubpastasTest, ArchivesAreUnpackedIntoTheRootAndTheirFilesOffered) {
    fs::create_directories(raiz / "sub");
    teste::compacta(raiz / "sub/lote.zip", {{"x.xml", "<nfe/>"}, {"y.xml", "<cte/>"}});
    pasta.escreve("entrada/z.xml", "<nfe/>");
    config.Saidas.ProcSubPastas = true;

    run().processaPasta(raiz.string(), true, false);

    EXPECT_EQ(oferecidos, (std::vector<std::string>{"x.xml", "y.xml", "z.xml"}));
    const auto linhas = journal.textos();
    const auto descompactado = std::find(linhas.begin(), linhas.end(), "DESCOMPACTADO - lote.zip");
    ASSERT_NE(descompactado, linhas.end());
    EXPECT_EQ(*(descompactado - 1),
              "Carregando arquivos... [" + (raiz / "sub/").string() + "]\r\n");
    EXPECT_TRUE(fs::is_empty(pasta / "tmp/zip"));
}

}  // namespace
}  // namespace fiscora
