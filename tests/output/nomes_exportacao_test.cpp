// Names and folders of exported files: every naming mode, the notes that
// are named apart from their cancellation and correction letter, and party
// names that try to leave the folder.

#include "output/nomes_exportacao.h"

#include <gtest/gtest.h>

#include <string>

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// The party name mixes an accented letter, dots, "º", a hyphen and spaces, so each mode's cleaning
// shows. The id 77, number 1234 and issue date 15/03/2024 feed the prefixes of modes 2 to 4.
DadosDocumento nota() {
    DadosDocumento d;
    d.id = 77;
    d.numero = 1234;
    d.nomeParte = "Comércio A.B. Nº-1 Ltda";
    d.chave = "35240311222333000181550010000012341000012345";
    d.cnpjEmitente = "11222333000181";
    d.cnpjDestinatario = "99888777000166";
    d.protocolo = "135240000012345";
    d.emissao = "15/03/2024";
    d.versao = "4.00";
    return d;
}

// Without a protocol, the modes that name by protocol fall back to the number and the cleaned
// party name.
DadosDocumento semProtocolo() {
    auto d = nota();
    d.protocolo.clear();
    return d;
}

struct CasoNome {
    int modo;
    TipoArquivo tipo;
    DadosDocumento dados;
    std::string esperado;
};

// "Comércio A.B. Nº-1 Ltda" becomes "ComércioABN1Ltda": spaces, dots, the hyphen and "º" are
// dropped, and "é" is kept. Mode 7 keeps the spaces between words. Mode 3 turns 15/03/2024 into
// 20240315. Mode 9, outside the listed modes, gives mode 0's name.
TEST(NomesExportacao, cadaModoNomeiaCadaTipoComoDefinido) {
    const std::string chave = nota().chave;
    const CasoNome casos[] = {
        {0, TipoArquivo::NFe, nota(), "135240000012345_v4.00-procNFe"},
        {0, TipoArquivo::Cancelamento, nota(), "135240000012345_v4.00-procCanc"},
        {0, TipoArquivo::NFe, semProtocolo(), "1234_ComércioABN1Ltda_v4.00-procNFe"},
        {1, TipoArquivo::CartaCorrecao, nota(), chave + "-procCCe"},
        {2, TipoArquivo::NFe, nota(), "1234_135240000012345-procNFe"},
        {2, TipoArquivo::NFe, semProtocolo(), "1234_1234_ComércioABN1Ltda-procNFe"},
        {3, TipoArquivo::NFe, nota(), "20240315_135240000012345-procNFe"},
        {3, TipoArquivo::CTe, semProtocolo(), "20240315_1234_ComércioABN1Ltda-procCTe"},
        {4, TipoArquivo::NFe, nota(), "77_135240000012345-procNFe"},
        {4, TipoArquivo::NFe, semProtocolo(), "77_1234_ComércioABN1Ltda-procNFe"},
        {5, TipoArquivo::NFe, nota(), "1234-ComércioABN1Ltda"},
        {6, TipoArquivo::NFe, nota(), chave},
        {7, TipoArquivo::NFe, nota(), "Comércio AB N1 Ltda " + chave},
        {7, TipoArquivo::CTe, nota(), "Comércio AB N1 Ltda " + chave},
        {9, TipoArquivo::NFe, nota(), "135240000012345_v4.00-procNFe"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(nomeArquivo(c.modo, c.tipo, c.dados), c.esperado) << "modo " << c.modo;
    }
}

// Modes 5, 6 and 7 add no type suffix to the NF-e name. Cancellation and correction letter
// therefore get "-procCanc" and "-procCCe" added to it, so the three files of one note never share
// a name.
TEST(NomesExportacao, modosSemSufixoDaoAoCancelamentoEACartaUmNomeProprio) {
    for (const int modo : {5, 6, 7}) {
        const auto d = nota();
        const std::string nfe = nomeArquivo(modo, TipoArquivo::NFe, d);
        EXPECT_EQ(nomeArquivo(modo, TipoArquivo::Cancelamento, d), nfe + "-procCanc");
        EXPECT_EQ(nomeArquivo(modo, TipoArquivo::CartaCorrecao, d), nfe + "-procCCe");
    }
}

// 29 ASCII letters plus three two-byte "Ç" make 32 characters. The 30-character cut keeps the
// first Ç whole, 29 + 1 = 30, so it counts characters, not bytes.
TEST(NomesExportacao, nomeCompactoCortaTrintaCaracteresSemPartirLetras) {
    auto d = nota();
    d.nomeParte = std::string(29, 'A') + "ÇÇÇ";
    EXPECT_EQ(nomeArquivo(5, TipoArquivo::NFe, d), "1234-" + std::string(29, 'A') + "Ç");
}

// Each hostile value goes into both the party name and the key of a note without protocol, so
// every mode from 0 to 7 builds its name from it.
TEST(NomesExportacao, nomesHostisDaParteFicamUmComponenteValido) {
    const std::string hostis[] = {
        "../../x", "a/b",   "..",  "x\\..\\..\\y",        std::string("a\nb\x01c"),
        "C:evil",  "nome.", "   ", std::string(400, 'z'), "<a>|b?*\"c\""};
    for (const auto& hostil : hostis) {
        auto d = semProtocolo();
        d.nomeParte = hostil;
        d.chave = hostil;
        for (int modo = 0; modo <= 7; ++modo) {
            for (const auto tipo : {TipoArquivo::NFe, TipoArquivo::Cancelamento}) {
                const std::string nome = nomeArquivo(modo, tipo, d);
                SCOPED_TRACE("modo " + std::to_string(modo) + " nome " + nome);
                EXPECT_FALSE(nome.empty());
                EXPECT_NE(nome, "..");
                EXPECT_NE(nome, ".");
                // The +4 leaves room for an extension such as ".xml" under a 255-byte name limit.
                EXPECT_LE(nome.size() + 4, 255u);
                for (const char c : nome) {
                    // Bytes below 0x20 include the "\n" and "\x01" in one of the hostile names.
                    EXPECT_FALSE(c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20);
                }
                // A name equal to its own filename() is a single path component, with no root name
                // such as "C:" and no parent part.
                EXPECT_EQ(fs::path(nome).filename().string(), nome);
            }
        }
    }
}

// estrutura lists folder tokens separated by ';'. cnpjEntrada and cnpjSaida choose the CNPJ under
// which each archive is filed.
struct CasoPasta {
    const char* estrutura;
    Acervo acervo;
    int cnpjEntrada;
    int cnpjSaida;
    fs::path esperado;
};

// From the 15/03/2024 note, "ano" gives 2024 and "mes" gives 03. For Entrada, 0 picks the issuer
// and 1 the recipient; for Saida it is the reverse. The CT-e case, with both set to 1, files under
// the issuer. Tokens ignore case and surrounding spaces, "outro" adds nothing, and an empty
// structure leaves only the target.
TEST(NomesExportacao, estruturaDePastasSegueOsTokensEOCnpjDeArquivamento) {
    const CasoPasta casos[] = {
        {"ano;mes;cnpj", Acervo::Entrada, 0, 0, "alvo/2024/03/11222333000181"},
        {"ano;mes;cnpj", Acervo::Entrada, 1, 0, "alvo/2024/03/99888777000166"},
        {"cnpj", Acervo::Saida, 0, 0, "alvo/99888777000166"},
        {"cnpj", Acervo::Saida, 0, 1, "alvo/11222333000181"},
        {"cnpj", Acervo::CTe, 1, 1, "alvo/11222333000181"},
        {"tipo;mes", Acervo::Entrada, 0, 0, "alvo/NFe_Entrada/03"},
        {"tipo", Acervo::Saida, 0, 0, "alvo/NFe_Saida"},
        {"TIPO; ano ;outro", Acervo::CTe, 0, 0, "alvo/CTe/2024"},
        {"", Acervo::Entrada, 0, 0, "alvo"},
    };
    for (const auto& c : casos) {
        ConfigExporta config;
        // Without EXPESTRU the structure string is ignored, as the next test shows.
        config.EXPESTRU = true;
        config.DirExpEstru = c.estrutura;
        config.CNPJEntrada = c.cnpjEntrada;
        config.CNPJSaida = c.cnpjSaida;
        EXPECT_EQ(pastaDoDocumento(config, "alvo", c.acervo, nota()), c.esperado) << c.estrutura;
    }
}

TEST(NomesExportacao, semEstruturaLigadaTudoVaiParaOAlvo) {
    ConfigExporta config;
    config.DirExpEstru = "ano;mes;cnpj";
    EXPECT_EQ(pastaDoDocumento(config, "alvo", Acervo::Entrada, nota()), fs::path("alvo"));
}

TEST(NomesExportacao, cnpjEDataHostisNaoSaemDaPasta) {
    ConfigExporta config;
    config.EXPESTRU = true;
    config.DirExpEstru = "ano;mes;cnpj";
    auto d = nota();
    d.cnpjEmitente = "../../etc";
    d.emissao = "01/../....";
    // A date holding ".." and an issuer CNPJ of "../../etc" must neither add levels nor climb out
    // of the target.
    const fs::path pasta = pastaDoDocumento(config, "alvo", Acervo::Entrada, d);
    for (const auto& parte : pasta) {
        EXPECT_NE(parte, "..");
        EXPECT_NE(parte, ".");
    }
    EXPECT_EQ(pasta.begin()->string(), "alvo");
    // Four components means the target plus one for each of the three tokens.
    EXPECT_EQ(std::distance(pasta.begin(), pasta.end()), 4);
}

}  // namespace
}  // namespace fiscora
