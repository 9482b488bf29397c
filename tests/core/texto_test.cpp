// The upper-casing of texts: which letters change and that the bytes keep
// their places.

#include "core/texto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fiscora {
namespace {

struct CasoMaiusculas {
    std::string texto;
    std::string ascii;
    std::string acentuadas;
};

TEST(Texto, UpperCasingChangesAsciiLettersAloneOrAlsoTheAccentedLettersOfUtf8) {
    const std::vector<CasoMaiusculas> casos = {
        {"", "", ""},
        {"nota.xml", "NOTA.XML", "NOTA.XML"},
        {"Já 123 az AZ @[`{", "Já 123 AZ AZ @[`{", "JÁ 123 AZ AZ @[`{"},
        {"ação çà ü ÷ x", "AçãO çà ü ÷ X", "AÇÃO ÇÀ Ü ÷ X"},
        // ÿ (C3 BF) has its capital outside Latin-1; Greek stays as it is.
        {"ÿ α", "ÿ α", "ÿ α"},
        // A Latin-1 byte that is no UTF-8, and a lead byte cut at the end.
        {"\347a\303", "\347A\303", "\347A\303"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(maiusculas(c.texto), c.ascii) << c.texto;
        EXPECT_EQ(maiusculasAcentuadas(c.texto), c.acentuadas) << c.texto;
        EXPECT_EQ(maiusculasAcentuadas(c.texto).size(), c.texto.size()) << c.texto;
    }
}

}  // namespace
}  // namespace fiscora
