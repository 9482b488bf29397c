/*
 * Checks IniDocumento, which keeps an INI file's lines while reading and changing values. It
 * parses text or a file and looks values up by section and key without regard to case. It writes
 * or appends keys, deletes sections and saves the whole text back. Saving goes through a temporary
 * file, so a failure leaves the old file whole, and it keeps the file's mode except any bits for
 * others.
 */
#include "core/ini_documento.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <iostream>
#include <utility>

#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

TEST(IniDocumento, ReadsLikeTheProfileFunctions) {
    // A UTF-8 BOM, a comment and CRLF line ends are skipped; names and values are trimmed, and
    // double quotes are stripped while a lone single quote stays.
    const auto doc = IniDocumento::deTexto(
        "\xEF\xBB\xBF; comentário\r\n[Sec]\r\n  Chave = valor com espaço  \r\nchave=segunda\r\n"
        "aspas=\"entre aspas\"\r\numa='x\r\n[SEC]\r\noutra=da seção repetida\r\n");
    EXPECT_EQ(doc.le("sec", "CHAVE"), "valor com espaço");  // first of duplicates, trimmed
    EXPECT_EQ(doc.le("Sec", "aspas"), "entre aspas");
    EXPECT_EQ(doc.le("Sec", "uma"), "'x");
    EXPECT_EQ(doc.le("Sec", "outra"), std::nullopt);  // the first section of a name wins
    EXPECT_EQ(doc.le("Nenhuma", "chave"), std::nullopt);
}

TEST(IniDocumento, WritesInPlaceAppendsNewSectionsAndKeepsOtherLines) {
    auto doc = IniDocumento::deTexto("; topo\n[A]\nx=1\n; nota\n\n[B]\ny=2\n");
    // Names match without regard to case, so the value of x is replaced in place and the key keeps
    // its spelling.
    doc.grava("a", "X", "10");
    // A new key goes after the section's last line, past its comment.
    doc.grava("A", "z", "3");
    doc.grava("C", "w", "4");
    doc.apagaSecao("b");
    // Section B is gone and C is appended after a blank line; parsing the result again reproduces
    // it exactly.
    EXPECT_EQ(doc.texto(), "; topo\n\n[A]\nx=10\n; nota\nz=3\n\n[C]\nw=4\n");
    EXPECT_EQ(IniDocumento::deTexto(doc.texto()).texto(), doc.texto());
}

TEST(IniDocumento, RefusesValuesThatWouldBreakTheLine) {
    IniDocumento doc;
    // A line break in a value would add a key of its own, so the write is refused.
    EXPECT_THROW(doc.grava("A", "k", "um\nDB=outro"), std::invalid_argument);
    EXPECT_THROW(doc.grava("A", "k", std::string("a\0b", 3)), std::invalid_argument);
    // An = in a key would move where the value starts.
    EXPECT_THROW(doc.grava("A", "k=v", "x"), std::invalid_argument);
    // Refused writes leave no trace, not even the section.
    EXPECT_FALSE(doc.existeSecao("A"));
}

TEST(IniDocumento, SavesWholeKeepingTheModeTheFileHadButNeverOpenToEverybody) {
    // (mode before, mode after): the group's bits are the administrator's
    // choice; the encoded passwords are never left readable by others.
    const std::pair<mode_t, mode_t> casos[] = {
        {0600, 0600}, {0640, 0640}, {0644, 0640}, {0666, 0660}};
    for (const auto& [antes, depois] : casos) {
        teste::PastaTemporaria pasta;
        const auto arquivo = pasta.escreve("kvoDEdA.ini", "[Velho]\nk=v\n");
        ::chmod(arquivo.c_str(), antes);
        auto doc = IniDocumento::carrega(arquivo);
        doc.grava("Novo", "senha", "hex:00");
        doc.salva(arquivo);

        EXPECT_EQ(pasta.le("kvoDEdA.ini"), "[Velho]\nk=v\n\n[Novo]\nsenha=hex:00\n");
        struct stat st {};
        ASSERT_EQ(::stat(arquivo.c_str(), &st), 0);
        // 0644 loses the others' read bit and 0666 their read and write bits; owner and group bits
        // stay.
        EXPECT_EQ(st.st_mode & 0777, depois) << std::oct << antes;
        // Nothing is left beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.caminho()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST(IniDocumento, AFailedSaveLeavesTheOldFileWhole) {
    teste::PastaTemporaria pasta;
    const auto arquivo = pasta.escreve("kvoDEdA.ini", "[A]\nk=v\n");
    auto doc = IniDocumento::carrega(arquivo);
    doc.grava("A", "k", "novo");
    ::chmod(pasta.caminho().c_str(), 0500);  // no temporary file can be created
    // Running as root ignores folder permissions, so the test is skipped when the folder still
    // reads as writable.
    if (::access(pasta.caminho().c_str(), W_OK) == 0) {
        ::chmod(pasta.caminho().c_str(), 0700);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    // The save throws std::runtime_error, and the original text is still on disk.
    EXPECT_THROW(doc.salva(arquivo), std::runtime_error);
    ::chmod(pasta.caminho().c_str(), 0700);
    EXPECT_EQ(pasta.le("kvoDEdA.ini"), "[A]\nk=v\n");
}

}  // namespace
}  // namespace fiscora
