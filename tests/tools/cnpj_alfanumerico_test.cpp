#include "cnpj_alfanumerico.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace fiscora::gerador {
namespace {

TEST(CnpjAlfanumerico, CheckDigitsOfNumericAndAlphanumericBases) {
    struct Caso {
        const char* base;
        const char* cnpj;
    };
    // The numeric ones must keep their usual digits; the last is the example
    // the Receita published with the new rule.
    const Caso casos[] = {
        {"112223330001", "11222333000181"}, {"114447770001", "11444777000161"},
        {"000000000001", "00000000000191"}, {"12ABC34501DE", "12ABC34501DE35"},
        {"AAAAAAAAAAAA", "AAAAAAAAAAAA45"},
    };
    for (const auto& caso : casos) EXPECT_EQ(cnpjAlfanumerico(caso.base), caso.cnpj) << caso.base;
}

TEST(CnpjAlfanumerico, RefusesWhatIsNotTwelveDigitsOrCapitals) {
    for (const char* base : {"12abc34501DE", "12ABC34501D-", "1122233300", "1122233300011"}) {
        EXPECT_THROW(cnpjAlfanumerico(base), std::invalid_argument) << base;
    }
}

TEST(CpfComDigitos, KnownCpfs) {
    EXPECT_EQ(cpfComDigitos("111444777"), "11144477735");
    EXPECT_EQ(cpfComDigitos("529982247"), "52998224725");
    EXPECT_THROW(cpfComDigitos("52998224A"), std::invalid_argument);
}

}  // namespace
}  // namespace fiscora::gerador
