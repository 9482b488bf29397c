/*
 * Checks the 44-character access key: whether its last character is the right check digit for the
 * first 43, including keys with letters in the CNPJ, and how a bare key is taken from an Id
 * attribute.
 */
#include "fiscal/chave_acesso.h"

#include <gtest/gtest.h>

namespace fiscora {
namespace {

// Invalid cases are a changed final digit, a missing character, a trailing blank and a lower-case
// letter. The alphanumeric key is invalid only because its last digit is not the right check
// digit.
TEST(ChaveAcesso, CheckDigitOfNumericAndAlphanumericKeys) {
    struct Caso {
        const char* chave;
        bool valida;
    };
    for (const Caso& c : {
             // Real keys of authorised documents.
             Caso{"35180834128745000152550010000474281920007498", true},
             Caso{"41170706117473000150550010000463201612756527", true},
             Caso{"35180834128745000152550010000474281920007499", false},  // digit changed
             Caso{"3518083412874500015255001000047428192000749", false},   // 43 characters
             Caso{"35180834128745000152550010000474281920007498 ", false},
             Caso{"3518083412874500015255001000047428192000749a", false},  // lower case
             // Alphanumeric CNPJ 12ABC34501DE: letters weigh their code minus 48.
             Caso{"3526071"
                  "2ABC34501DE35"
                  "550010000000011000000017",
                  false},
         }) {
        EXPECT_EQ(chaveAcessoValida(c.chave), c.valida) << c.chave;
    }
    const std::string semDigito = "35260712ABC34501DE35550010000000011000000017";
    // The digit is computed over the first 43 characters. Appending it must give a valid key,
    // which shows that the digit calculation works on letters.
    const auto digito = digitoVerificadorChave(std::string_view(semDigito).substr(0, 43));
    ASSERT_TRUE(digito.has_value());
    EXPECT_TRUE(chaveAcessoValida(semDigito.substr(0, 43) + *digito));
}

TEST(ChaveAcesso, KeyOfAnIdKeepsItsLetters) {
    // The "NFe" and "CTe" prefixes are dropped and the letters inside the key stay. A key without
    // a prefix comes back unchanged.
    EXPECT_EQ(chaveDoId("NFe35260712ABC34501DE355500100000000110000000170"),
              "35260712ABC34501DE355500100000000110000000170");
    EXPECT_EQ(chaveDoId("CTe41170706117473000150570010000463201612756527"),
              "41170706117473000150570010000463201612756527");
    EXPECT_EQ(chaveDoId("35200159594315000157550010000000012062777161"),
              "35200159594315000157550010000000012062777161");
}

}  // namespace
}  // namespace fiscora
