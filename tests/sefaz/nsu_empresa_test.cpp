// The NSU store of each company: what is read back, the settings' fallback,
// the file never left half-written, and the NSU never moving back.

#include "manifesto/nsu_empresa.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "core/chave_segredo.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;
using std::chrono::sys_seconds;

// The CNPJ every test here reads and writes. Its store is the file nsu/11222333000181.nsu under
// the folder, and its settings key is 11222333000181_UltNSU in the [Manifesto] section.
constexpr const char* kCnpj = "11222333000181";

// Each case rebuilds both sources before it reads the cursor through the settings. An empty
// expected CursorNSU means nothing usable was found: no file and no key, an empty file, or a first
// line that is not digits.
TEST(NSUEmpresa, WhatAStoreHoldsIsReadBack) {
    teste::PastaTemporaria pasta;
    struct Caso {
        const char* nome;
        const char* conteudo;  // nullptr: no file
        const char* ini;
        // The NSU is expected exactly as it was written, zeros included. The key's
        // "000000000000042" comes back with all 15 digits, and the file's "77\r\n" comes back as
        // "77" with the line ending dropped.
        CursorNSU esperado;
    };
    const Caso casos[] = {
        {"sem arquivo nem chave", nullptr, "", {}},
        {"a chave das configurações",
         nullptr,
         "[Manifesto]\n11222333000181_UltNSU=000000000000042\n",
         {"000000000000042", std::nullopt}},
        {"o arquivo vence a chave",
         "77\r\n",
         "[Manifesto]\n11222333000181_UltNSU=42\n",
         {"77", std::nullopt}},
        {"primeira linha ilegível", "12a\n", "", {}},
        {"arquivo vazio", "", "", {}},
        {"com o momento",
         "000000000000010\nNaoConsultarAntes=1800000000\n",
         "",
         {"000000000000010", sys_seconds{std::chrono::seconds{1800000000}}}},
        {"momento ilegível", "10\nNaoConsultarAntes=amanhã\n", "", {"10", std::nullopt}},
    };
    for (const Caso& c : casos) {
        // Removing the nsu folder keeps one case's file from being read in the next case. The
        // folder holding the settings file is left alone, and that file is rewritten on the next
        // line.
        fs::remove_all(pasta / "nsu");
        // The settings file is written for every case, so a case with "" has no [Manifesto] key
        // left over from the case before it.
        pasta.escreve("kvoDEdA.ini", c.ini);
        if (c.conteudo != nullptr)
            pasta.escreve(fs::path("nsu") / "11222333000181.nsu", c.conteudo);
        // When the file gives a readable first line, its NSU wins over this key: 77 beats 42. An
        // unreadable NaoConsultarAntes line drops only the moment, and NSU 10 still stands.
        const ArquivoConfig ini(pasta.caminho(), std::string(kChavePadrao));
        EXPECT_EQ(leCursorNSU(pasta.caminho(), kCnpj, &ini), c.esperado) << c.nome;
    }
}

TEST(NSUEmpresa, TheNSUOnlyMovesForwardUnlessAnotherStartWasChosen) {
    teste::PastaTemporaria pasta;
    const sys_seconds momento{std::chrono::seconds{1800000000}};
    // The first write stores NSU 500 with no moment, which gives the later write something higher
    // to compare against.
    gravaCursorNSU(pasta.caminho(), kCnpj, {"000000000000500", std::nullopt});
    // 120 is lower than 500 by number, so this write keeps 500. The moment given here is still
    // stored.
    gravaCursorNSU(pasta.caminho(), kCnpj, {"000000000000120", momento});
    // The lower NSU is refused, the moment is kept.
    EXPECT_EQ(leCursorNSU(pasta.caminho(), kCnpj), (CursorNSU{"000000000000500", momento}));
    // The trailing true forces the write, which is the only way shown to move the NSU back, here
    // to "0".
    gravaCursorNSU(pasta.caminho(), kCnpj, {"0", std::nullopt}, true);
    EXPECT_EQ(leCursorNSU(pasta.caminho(), kCnpj).nsu, "0");
    // The first line stays the NSU alone, as every reader of the file expects.
    EXPECT_EQ(pasta.le(fs::path("nsu") / "11222333000181.nsu"), "0\n");
}

TEST(NSUEmpresa, AWriteThatFailsMidwayLeavesTheOldFileWhole) {
    teste::PastaTemporaria pasta;
    gravaCursorNSU(pasta.caminho(), kCnpj, {"000000000000033", std::nullopt});
    // A full disk: no write may grow a file past 8 bytes.
    const auto anterior = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limite{};
    ::getrlimit(RLIMIT_FSIZE, &limite);
    // Only the soft limit drops to 8 bytes and the hard limit is kept. That keeps the restore
    // below possible, and the new content of a 15-digit NSU plus a moment line needs more than 8
    // bytes.
    const rlimit apertado{8, limite.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &apertado);
    EXPECT_THROW(gravaCursorNSU(pasta.caminho(), kCnpj,
                                {"000000000000034", sys_seconds{std::chrono::seconds{1800000000}}}),
                 ErroNSU);
    ::setrlimit(RLIMIT_FSIZE, &limite);
    ::signal(SIGXFSZ, anterior);
    // The old 16-byte content is read back unchanged, so the failed write did not touch the
    // existing file.
    EXPECT_EQ(pasta.le(fs::path("nsu") / "11222333000181.nsu"), "000000000000033\n");
    std::size_t arquivos = 0;
    // Every entry in the nsu folder is counted, so a leftover temporary file would make the count
    // 2.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(pasta / "nsu")) ++arquivos;
    EXPECT_EQ(arquivos, 1U);  // no temporary left behind
}

TEST(NSUEmpresa, ACnpjThatCannotBeAFileNameIsRefused) {
    teste::PastaTemporaria pasta;
    // These are refused: path climbing, an empty string, a trailing slash, punctuation, 15 digits,
    // and lowercase letters.
    for (const char* cnpj : {"../../etc/x", "", "1122233300018/", "11.222.333/0001-81",
                             "123456789012345", "12abc34501de35"}) {
        EXPECT_THROW((void)arquivoNSU(pasta.caminho(), cnpj), ErroNSU) << cnpj;
    }
    // An uppercase 14-character alphanumeric CNPJ is accepted, and so is an 11-digit CPF. Each
    // becomes <value>.nsu.
    EXPECT_EQ(arquivoNSU(pasta.caminho(), "12ABC34501DE35").filename(), "12ABC34501DE35.nsu");
    EXPECT_EQ(arquivoNSU(pasta.caminho(), "12345678909").filename(), "12345678909.nsu");
}

TEST(NSUEmpresa, NSUsCompareAsNumbers) {
    // Comparison is by number, not by text: "000000000000010" is above "9" even though it sorts
    // first as text. Leading zeros make no difference, and a malformed "12a" ranks below "1".
    EXPECT_EQ(comparaNSU("000000000000010", "9"), 1);
    EXPECT_EQ(comparaNSU("0", "000000000000000"), 0);
    EXPECT_EQ(comparaNSU("12a", "1"), -1);
    EXPECT_EQ(nsuSemZeros("000000000000500"), "500");
    // An all-zero NSU keeps one zero instead of becoming empty.
    EXPECT_EQ(nsuSemZeros("000"), "0");
}

}  // namespace
}  // namespace fiscora
