/*
 * Checks carregaChaveSegredo, which reads the secret key from kArquivoChave in a folder and falls
 * back to kChavePadrao when that file is absent. Each test runs in its own temporary folder. A
 * valid file gives its first line, while an invalid or unreadable one raises std::runtime_error
 * naming the file. The key read is the one codifica and decodifica must share.
 */
#include "core/chave_segredo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "core/codificador_segredo.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class ChaveSegredo : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* teste = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name plus a random number keeps repeated or parallel runs from sharing a
        // folder.
        pasta_ = fs::temp_directory_path() / ("fiscora_chave_" + std::string(teste->name()) + "_" +
                                              std::to_string(std::random_device{}()));
        fs::create_directories(pasta_);
    }
    void TearDown() override {
        std::error_code ignorado;
        // The error_code form keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(pasta_, ignorado);
    }

    void escreveArquivoChave(const std::string& conteudo) {
        // Binary mode writes the bytes exactly as given, so the CR LF and NUL cases reach the file
        // unchanged.
        std::ofstream saida(pasta_ / kArquivoChave, std::ios::binary);
        saida << conteudo;
    }

    fs::path pasta_;
};

TEST_F(ChaveSegredo, SemArquivoUsaAChavePadrao) {
    EXPECT_EQ(carregaChaveSegredo(pasta_), kChavePadrao);
    EXPECT_TRUE(chaveValida(kChavePadrao));
    EXPECT_EQ(kChavePadrao.size(), 7u);
}

TEST_F(ChaveSegredo, LeAPrimeiraLinhaDoArquivo) {
    const struct {
        std::string conteudo;
        std::string chave;
    } casos[] = {
        {"Outra#1", "Outra#1"},       {"Outra#1\n", "Outra#1"},
        {"Outra#1\r\n", "Outra#1"},   {"Outra#1\r\nsegunda linha ignorada\n", "Outra#1"},
        {"\xEF\xBB\xBFZ9\r\n", "Z9"}, {"!~abcdefg\n", "!~abcdefg"},
    };
    for (const auto& caso : casos) {
        escreveArquivoChave(caso.conteudo);
        EXPECT_EQ(carregaChaveSegredo(pasta_), caso.chave) << caso.conteudo;
    }
}

TEST_F(ChaveSegredo, ChaveDoArquivoEAQueCodifica) {
    escreveArquivoChave("Outra#1\n");
    const std::string chave = carregaChaveSegredo(pasta_);
    const std::string codificado = codifica("senha", chave);
    EXPECT_EQ(decodifica(codificado, chave), "senha");
    // Text encoded with the file's key fails to decode with the default key and raises
    // ErroSegredo.
    EXPECT_THROW(decodifica(codificado, kChavePadrao), ErroSegredo);
}

TEST_F(ChaveSegredo, ArquivoInvalidoParaComMensagemQueNomeiaOArquivo) {
    // Rejected: an empty file, an empty first line, one or ten characters, a trailing or leading
    // space, a tab, a NUL, and a byte outside ASCII.
    const std::string invalidos[] = {
        ""s,           "\n"s,         "a\n"s,         "abcdefghij\n"s, "Kv0#dEa \n"s,
        " Kv0#dEa\n"s, "Kv0\tdEa\n"s, "\nKv0#dEa\n"s, "Kv0\0dEa"s,     "chave\xE9\n"s,
    };
    const std::string caminho = (pasta_ / kArquivoChave).string();
    for (const auto& conteudo : invalidos) {
        escreveArquivoChave(conteudo);
        try {
            carregaChaveSegredo(pasta_);
            ADD_FAILURE() << "aceitou " << conteudo;
        } catch (const std::runtime_error& e) {
            // Each message must contain the key file's full path.
            EXPECT_NE(std::string(e.what()).find(caminho), std::string::npos) << e.what();
        }
    }
}

TEST_F(ChaveSegredo, ArquivoIlegivelParaComMensagem) {
    // A folder under the key file's name makes the file unreadable. This must raise an error
    // naming the path rather than fall back to the default key.
    fs::create_directory(pasta_ / kArquivoChave);
    try {
        carregaChaveSegredo(pasta_);
        FAIL() << "aceitou uma pasta no lugar do arquivo";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find((pasta_ / kArquivoChave).string()), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace fiscora
