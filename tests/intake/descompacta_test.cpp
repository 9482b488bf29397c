/*
 * Exercises two functions. descompactaArquivo unpacks a zip or 7z archive into tmp/zip under the
 * configured temp folder, copies its XML and PDF entries flat into a root folder, and records the
 * outcome in the journal. extraiArquivo only extracts to a folder, under caps on entry count,
 * sizes and compression ratio. Tests check the folder tree afterwards: the extraction folder must
 * end up empty, clashing names get a " (n)" suffix, bytes already present are not copied again,
 * and a refused archive leaves nothing behind.
 */
#include "intake/descompacta.h"

#include <gtest/gtest.h>

#include "compactador.h"
#include "support/journal_gravado.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;
using teste::EntradaArquivo;

// Lists every file and folder under pasta recursively, as paths relative to it. Sorting keeps
// comparisons independent of directory order. Folders appear as entries of their own, so "sub"
// sits beside "sub/lote.zip".
std::vector<std::string> conteudoDe(const fs::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : fs::recursive_directory_iterator(pasta)) {
        nomes.push_back(fs::relative(e.path(), pasta).string());
    }
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

class DescompactaTest : public ::testing::Test {
protected:
    DescompactaTest() {
        // DirTemp ends with a slash. The constructor creates both the root and tmp/zip so the
        // tests can check afterwards that tmp/zip is empty.
        config.Processamento.DirTemp = (pasta / "tmp/").string();
        fs::create_directories(raiz);
        fs::create_directories(pasta / "tmp/zip");
    }

    fs::path zipDir() const { return pasta / "tmp/zip"; }

    teste::PastaTemporaria pasta;
    fs::path raiz = pasta / "entrada";
    Configuracao config;
    teste::JournalGravado journal;
};

TEST_F(DescompactaTest, CopiesTheXmlAndPdfFilesIntoTheRootAndEmptiesTheExtraction) {
    fs::create_directories(raiz / "sub");
    const auto arquivo = raiz / "sub/lote.zip";
    // Only entries ending in .xml or .pdf, in any case, reach the root, and their folders inside
    // the archive are dropped. leia.txt is left out, and the archive itself stays because DirMove
    // is unset.
    teste::compacta(arquivo, {{"notas/a.xml", "<nfe a/>"},
                              {"notas/b.XML", "<nfe b/>"},
                              {"a.PDF", "%PDF"},
                              {"leia.txt", "texto"}});

    EXPECT_TRUE(descompactaArquivo(config, journal, arquivo, raiz).ok);

    EXPECT_EQ(conteudoDe(raiz),
              (std::vector<std::string>{"a.PDF", "a.xml", "b.XML", "sub", "sub/lote.zip"}));
    EXPECT_EQ(pasta.le("entrada/b.XML"), "<nfe b/>");
    EXPECT_TRUE(fs::is_empty(zipDir()));
    // A success writes one journal line that names the archive by its file name only.
    EXPECT_EQ(journal.textos(), std::vector<std::string>{"DESCOMPACTADO - lote.zip"});
}

TEST_F(DescompactaTest, TheArchiveIsDeletedOnlyWhenFilesAreMovedAway) {
    const auto arquivo = raiz / "lote.zip";
    teste::compacta(arquivo, {{"a.xml", "<nfe/>"}});
    // With DirMove set, the archive is deleted after unpacking, and the unpacked XML still lands
    // in the root.
    config.Processamento.DirMove = (pasta / "mover").string();
    EXPECT_TRUE(descompactaArquivo(config, journal, arquivo, raiz).ok);
    EXPECT_FALSE(fs::exists(arquivo));
    EXPECT_TRUE(fs::exists(raiz / "a.xml"));
}

TEST_F(DescompactaTest, SevenZipArchivesAreUnpackedToo) {
    const auto arquivo = raiz / "lote.7z";
    teste::compacta(arquivo, {{"a.xml", "<nfe/>"}}, teste::FormatoArquivo::SeteZip);
    EXPECT_TRUE(descompactaArquivo(config, journal, arquivo, raiz).ok);
    EXPECT_EQ(pasta.le("entrada/a.xml"), "<nfe/>");
}

// A file of the folder that shares a name with an entry is still there, with
// its bytes, when its turn comes; the entry and its PDF come in beside it.
TEST_F(DescompactaTest, AnEntryNeverOverwritesAFileOfTheRoot) {
    // The pre-existing files cover each kind of clash: same name with different bytes (a.xml), a
    // name differing only in case (B.XML), identical bytes (c.xml), and a " (1)" name already
    // taken (d (1).xml).
    pasta.escreve("entrada/a.xml", "<nfe da pasta/>");
    pasta.escreve("entrada/B.XML", "<nfe B da pasta/>");
    pasta.escreve("entrada/c.xml", "<nfe c/>");
    pasta.escreve("entrada/d (1).xml", "<nfe d1 da pasta/>");
    pasta.escreve("entrada/d.xml", "<nfe d da pasta/>");
    const auto arquivo = raiz / "lote.zip";
    teste::compacta(arquivo, {{"a.xml", "<nfe do lote/>"},
                              {"a.pdf", "%PDF do lote"},
                              {"b.xml", "<nfe b do lote/>"},  // case ignored, as on Windows
                              {"c.xml", "<nfe c/>"},          // the same bytes: nothing to add
                              {"d.xml", "<nfe d do lote/>"}});

    ASSERT_TRUE(descompactaArquivo(config, journal, arquivo, raiz).ok);

    // The lot's a.xml becomes "a (1).xml" and its PDF takes the same number. b.xml clashes with
    // B.XML regardless of case. c.xml is skipped because its bytes match. d.xml passes over the
    // taken "(1)" and lands at "(2)".
    EXPECT_EQ(conteudoDe(raiz),
              (std::vector<std::string>{"B.XML", "a (1).pdf", "a (1).xml", "a.xml", "b (1).xml",
                                        "c.xml", "d (1).xml", "d (2).xml", "d.xml", "lote.zip"}));
    EXPECT_EQ(pasta.le("entrada/a.xml"), "<nfe da pasta/>");
    EXPECT_EQ(pasta.le("entrada/a (1).xml"), "<nfe do lote/>");
    EXPECT_EQ(pasta.le("entrada/a (1).pdf"), "%PDF do lote");
    EXPECT_EQ(pasta.le("entrada/B.XML"), "<nfe B da pasta/>");
    EXPECT_EQ(pasta.le("entrada/b (1).xml"), "<nfe b do lote/>");
    EXPECT_EQ(pasta.le("entrada/d (1).xml"), "<nfe d1 da pasta/>");
    EXPECT_EQ(pasta.le("entrada/d (2).xml"), "<nfe d do lote/>");
    EXPECT_TRUE(fs::is_empty(zipDir()));

    // An archive left in place is unpacked again by every run: what it
    // brought in is recognised by its bytes and not copied once more.
    ASSERT_TRUE(descompactaArquivo(config, journal, arquivo, raiz).ok);
    // On a second run every entry's bytes are already in the root, so the count stays at 10.
    EXPECT_EQ(conteudoDe(raiz).size(), 10U);
}

// Entries in different folders of the archive flatten to one name: each
// keeps its bytes.
TEST_F(DescompactaTest, EntriesOfOneNameInAnArchiveAreAllKept) {
    const auto arquivo = raiz / "lote.zip";
    teste::compacta(arquivo, {{"jan/nota.xml", "<nfe jan/>"},
                              {"fev/nota.xml", "<nfe fev/>"},
                              {"fev/nota.pdf", "%PDF fev"}});

    ASSERT_TRUE(descompactaArquivo(config, journal, arquivo, raiz).ok);

    // jan/nota.xml keeps the plain name and fev/nota.xml takes "(1)". fev/nota.pdf is stored as
    // plain nota.pdf, since no PDF held that name.
    EXPECT_EQ(conteudoDe(raiz),
              (std::vector<std::string>{"lote.zip", "nota (1).xml", "nota.pdf", "nota.xml"}));
    EXPECT_EQ(pasta.le("entrada/nota.xml"), "<nfe jan/>");
    EXPECT_EQ(pasta.le("entrada/nota (1).xml"), "<nfe fev/>");
    EXPECT_TRUE(fs::is_empty(zipDir()));
}

TEST_F(DescompactaTest, HostileEntryNamesNeverLeaveTheExtractionFolder) {
    struct Caso {
        const char* entrada;
        const char* extraido;  // "" when nothing may be written
    };
    // Each entry name tries to climb out of the folder or is absolute, with backslashes also
    // acting as separators. The expected result is the base name written inside tmp/zip; a name
    // with no file part, such as ".." or "pasta/", writes nothing.
    const Caso casos[] = {
        {"../x.xml", "x.xml"},
        {"/etc/x.xml", "x.xml"},
        {"../../../tmp/x.xml", "x.xml"},
        {"a\\..\\..\\x.xml", "x.xml"},
        {"..", ""},
        {"pasta/", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.entrada);
        teste::PastaTemporaria isolada;
        const auto destino = isolada / "tmp/zip";
        const auto arquivo = isolada / "hostil.zip";
        teste::compacta(arquivo, {{caso.entrada, "<nfe/>"}});

        // extraiArquivo neither copies to a root nor writes a journal, so the tree shows exactly
        // what extraction wrote.
        const auto r = extraiArquivo(arquivo, destino);

        ASSERT_TRUE(r.ok) << r.motivo;
        std::vector<std::string> esperado{"hostil.zip", "tmp", "tmp/zip"};
        if (*caso.extraido) esperado.push_back(std::string("tmp/zip/") + caso.extraido);
        EXPECT_EQ(conteudoDe(isolada.caminho()), esperado);
    }
}

TEST_F(DescompactaTest, LinksInAnArchiveAreNotExtracted) {
    const auto arquivo = pasta / "links.zip";
    // A symbolic-link entry pointing outside the folder is dropped, while the ordinary entry
    // beside it is still extracted.
    teste::compacta(arquivo,
                    {EntradaArquivo::ligacao("senhas.xml", "/etc/passwd"), {"a.xml", "<nfe/>"}});
    const auto r = extraiArquivo(arquivo, zipDir());
    ASSERT_TRUE(r.ok) << r.motivo;
    EXPECT_EQ(conteudoDe(zipDir()), std::vector<std::string>{"a.xml"});
}

TEST_F(DescompactaTest, AZipBombIsRefusedWithoutFillingTheDisk) {
    const auto arquivo = raiz / "bomba.zip";
    teste::compacta(
        arquivo, {{"a.xml", "<nfe/>"}, EntradaArquivo::deZeros("b.xml", std::size_t{200} << 20)});
    // 200 MiB of zeros compresses to under 1 MiB. This assertion confirms the archive really is
    // small before the refusal is checked.
    ASSERT_LT(fs::file_size(arquivo), std::uintmax_t{1} << 20);

    // The whole archive fails, so even the harmless a.xml is not copied, the extraction folder
    // ends empty, and the archive stays in the root.
    EXPECT_FALSE(descompactaArquivo(config, journal, arquivo, raiz).ok);

    EXPECT_EQ(journal.textos(), std::vector<std::string>{"ERRO NA DESCOMPACTAÇÃO - bomba.zip"});
    EXPECT_TRUE(fs::is_empty(zipDir()));
    EXPECT_EQ(conteudoDe(raiz), std::vector<std::string>{"bomba.zip"});
}

TEST_F(DescompactaTest, EachCapRefusesTheWholeArchive) {
    struct Caso {
        const char* nome;
        LimitesDescompactacao limites;
        std::vector<EntradaArquivo> entradas;
    };
    // Each limit object tightens one cap below what its case needs: 3 entries against a cap of 2,
    // a 1001-byte entry against 1000, 2000 bytes in total against 1500, and 100000 zeros against a
    // ratio of 10.
    LimitesDescompactacao poucasEntradas;
    poucasEntradas.maxEntradas = 2;
    LimitesDescompactacao entradaPequena;
    entradaPequena.maxBytesEntrada = 1000;
    LimitesDescompactacao totalPequeno;
    totalPequeno.maxBytesTotal = 1500;
    LimitesDescompactacao razaoBaixa;
    razaoBaixa.maxRazao = 10;
    razaoBaixa.razaoIsentaAte = 0;
    const std::vector<Caso> casos{
        {"entradas", poucasEntradas, {{"a.xml", "1"}, {"b.xml", "2"}, {"c.xml", "3"}}},
        {"por entrada", entradaPequena, {{"a.xml", "1"}, {"b.xml", teste::semPadrao(1001)}}},
        {"total",
         totalPequeno,
         {{"a.xml", teste::semPadrao(1000)}, {"b.xml", teste::semPadrao(1000)}}},
        {"razão", razaoBaixa, {{"a.xml", "1"}, EntradaArquivo::deZeros("b.xml", 100'000)}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        teste::PastaTemporaria isolada;
        const auto arquivo = isolada / "x.zip";
        teste::compacta(arquivo, caso.entradas);
        const auto r = extraiArquivo(arquivo, isolada / "zip", caso.limites);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.motivo.empty());
        // A refusal leaves the target folder empty, even when earlier entries would have fitted.
        EXPECT_TRUE(fs::is_empty(isolada / "zip"));
        // The same archive passes the default caps.
        EXPECT_TRUE(extraiArquivo(arquivo, isolada / "zip").ok);
    }
}

TEST_F(DescompactaTest, SomethingThatIsNotAnArchiveIsReported) {
    // A file with a zip name but text content is refused with a reason and an error journal line,
    // and it stays where it was.
    const auto arquivo = pasta.escreve("entrada/falso.zip", "isto não é um zip");
    const auto r = descompactaArquivo(config, journal, arquivo, raiz);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.motivo.empty());
    EXPECT_EQ(journal.textos(), std::vector<std::string>{"ERRO NA DESCOMPACTAÇÃO - falso.zip"});
    EXPECT_TRUE(fs::exists(arquivo));
}

}  // namespace
}  // namespace fiscora
