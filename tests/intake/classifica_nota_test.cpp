/*
 * Checks how classificaNota picks a note's direction from the configured company list, the
 * ClassiNfe option and tpNF, and checks the helpers ufValida and formataVersao.
 */
#include "intake/classifica_nota.h"

#include <gtest/gtest.h>

namespace fiscora {
namespace {

TEST(ClassificaNotaTest, CompanyListAndClassiNfeDecide) {
    Configuracao config;
    // Each company pairs a CNPJ with a name; only the CNPJ text is compared against the issuer and
    // recipient.
    config.Empresas = {{"11111111000111", "A"}, {"22222222000122", "B"}};
    struct Caso {
        std::int16_t classiNfe;
        const char* emitente;
        const char* destinatario;
        const char* tpNF;
        const char* direcao;
    };
    // With ClassiNfe 1, tpNF plays no part: an issuer in the list gives S, a recipient in the list
    // gives E, both give ES. With 0, an issuer in the list gives S for tpNF 1 and E for tpNF 0,
    // even when the recipient is listed too.
    const Caso casos[] = {
        {1, "99999999000199", "22222222000122", "1", "E"},
        {1, "11111111000111", "99999999000199", "1", "S"},
        {1, "11111111000111", "99999999000199", "0", "S"},
        {1, "11111111000111", "22222222000122", "1", "ES"},
        {1, "99999999000199", "88888888000188", "1", ""},
        {1, "", "", "1", ""},
        {0, "11111111000111", "99999999000199", "1", "S"},
        {0, "11111111000111", "99999999000199", "0", "E"},
        {0, "11111111000111", "22222222000122", "1", "S"},
        {0, "99999999000199", "22222222000122", "1", "E"},
        {0, "99999999000199", "88888888000188", "0", ""},
        // Compared exactly as text.
        {1, "11.111.111/0001-11", "99999999000199", "1", ""},
    };
    for (const auto& c : casos) {
        config.Opcoes.ClassiNfe = c.classiNfe;
        EXPECT_EQ(classificaNota(config, c.emitente, c.destinatario, c.tpNF), c.direcao)
            << c.classiNfe << " " << c.emitente << " " << c.destinatario << " " << c.tpNF;
    }
}

TEST(ClassificaNotaTest, UfValida) {
    // Matching ignores case, and the list also accepts EX and FN besides the states.
    for (const char* uf : {"SP", "sp", "Rj", "DF", "TO", "EX", "FN", "AC", "RO"}) {
        EXPECT_TRUE(ufValida(uf)) << uf;
    }
    // "PM" and "GR" sit across two pairs of the list; "S" and "SPM" inside it.
    for (const char* uf : {"", " ", "  ", "S", "SPM", "PM", "GR", "XX", "SP ", " SP", "ZZ"}) {
        EXPECT_FALSE(ufValida(uf)) << "'" << uf << "'";
    }
}

TEST(ClassificaNotaTest, FormataVersao) {
    // Numbers and numeric text both come out with two decimals, so "3.1" becomes 3.10 and "2"
    // becomes 2.00; text that is not a number is returned as given.
    EXPECT_EQ(formataVersao(4.0), "4.00");
    EXPECT_EQ(formataVersao(3.1), "3.10");
    EXPECT_EQ(formataVersao(std::string_view("4.00")), "4.00");
    EXPECT_EQ(formataVersao(std::string_view("3.1")), "3.10");
    EXPECT_EQ(formataVersao(std::string_view("2")), "2.00");
    EXPECT_EQ(formataVersao(std::string_view("x")), "x");
}

}  // namespace
}  // namespace fiscora
