// The XML recovery's key list and downloads folder, apart from its window.

#include "app/recuperacao_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fiscal/chave_acesso.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

// Appends the computed check digit. The optional is dereferenced without a test, so the digit
// function must accept the given 43 characters.
std::string chaveValida(const std::string& semDigito) {
    return semDigito + *digitoVerificadorChave(semDigito);
}

TEST(RecuperacaoXml, TheNextKeyMarksInvalidLinesSkipsProcessedOnesAndStopsAtAValidKey) {
    const std::string valida = chaveValida("3520011420016600018755001000000007100000007");
    const std::string outra = chaveValida("3520011420016600018755001000000008100000008");
    std::string invalida = valida;
    // The last character is flipped between '0' and '1', so the key's check digit no longer
    // matches.
    invalida.back() = invalida.back() == '0' ? '1' : '0';
    std::vector<std::string> linhas = {
        outra + std::string(kMarcaArquivoBaixado),
        "",
        invalida,
        "3520 0114 2001 6600 0187 5500 1000 0000 071" + valida.substr(35),
        outra,
    };
    ASSERT_EQ(proximaChave(linhas), 3u);
    EXPECT_EQ(linhas[0], outra + std::string(kMarcaArquivoBaixado)) << "a processed line stays";
    EXPECT_EQ(linhas[1], "") << "a blank line is no key and stays blank";
    EXPECT_EQ(linhas[2], invalida + std::string(kMarcaChaveInvalida));
    EXPECT_EQ(chaveDaLinha(linhas[3]), valida) << "blanks typed inside the key are dropped";
    EXPECT_EQ(linhas[4], outra) << "lines after the current key are not looked at yet";

    linhas[3] += kMarcaNaoEncontrada;
    EXPECT_EQ(proximaChave(linhas), 4u);
    linhas[4] += kMarcaArquivoBaixado;
    EXPECT_EQ(proximaChave(linhas), std::nullopt);
}

TEST(RecuperacaoXml, TheDownloadsFolderIsMadeInsideTheTemporaryFolder) {
    teste::PastaTemporaria tmp;
    Configuracao config;
    config.Processamento.DirTemp = tmp.caminho().string();
    const auto pasta = pastaDownloads(config);
    // The folder is DirTemp followed by "downloads", and pastaDownloads creates it as well as
    // naming it.
    EXPECT_EQ(pasta, tmp.caminho() / "downloads");
    EXPECT_TRUE(std::filesystem::is_directory(pasta));
    EXPECT_EQ(perguntaXmlBaixados(3),
              "Fiscora encontrou 3 XML(s) na pasta de downloads.\nEscolha a opção desejada.");
}

TEST(RecuperacaoXml, APageThatHoldsNoNoteMarksTheKeyNotFoundAndWritesNothing) {
    teste::PastaTemporaria tmp;
    std::vector<std::string> linhas = {"x", "y"};
    const ResultadoRecuperacao r =
        recuperaXmlDaPagina(linhas, 1, tmp.caminho(), "Dados da NF-e\r\nNada aqui");
    EXPECT_FALSE(r.arquivo);
    EXPECT_FALSE(r.erro.empty());
    EXPECT_EQ(linhas[1], "y" + std::string(kMarcaNaoEncontrada));
    EXPECT_TRUE(std::filesystem::is_empty(tmp.caminho()));
}

}  // namespace
}  // namespace fiscora
