/*
 * Exercises the XML writer and the integer money helpers: EscritorXml builds text through chained
 * abre, atributo, elemento and fecha calls, and conclui returns it only when every opened element
 * was closed; decimal prints whole units with a fixed count of decimal places, and aplicaAliquota
 * and proporcao scale integers.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "escritor_xml.h"
#include "valores.h"

namespace fiscora::gerador {
namespace {

TEST(EscritorXml, EscapesTextAndAttributesAndShortensEmptyElements) {
    EscritorXml xml;
    xml.abre("a").atributo("b", R"(x"y'z&<>)");
    xml.elemento("c", R"(Silva & Filhos <"Matriz"> D'Ávila)");
    xml.abre("vazio").fecha();
    xml.fecha();
    EXPECT_EQ(
        xml.conclui(),
        R"(<a b="x&quot;y&apos;z&amp;&lt;&gt;"><c>Silva &amp; Filhos &lt;&quot;Matriz&quot;&gt; )"
        R"(D&apos;Ávila</c><vazio/></a>)");
}

TEST(EscritorXml, RefusesUnbalancedElements) {
    EscritorXml aberto;
    aberto.abre("a");
    EXPECT_THROW(aberto.conclui(), std::logic_error);
    EscritorXml vazio;
    EXPECT_THROW(vazio.fecha(), std::logic_error);
}

TEST(Valores, DecimalTextOfWholeUnits) {
    struct Caso {
        std::int64_t valor;
        int casas;
        const char* texto;
    };
    const Caso casos[] = {{0, 2, "0.00"},         {5, 2, "0.05"},     {-5, 2, "-0.05"},
                          {123456, 2, "1234.56"}, {1500, 3, "1.500"}, {42, 0, "42"}};
    for (const auto& caso : casos) EXPECT_EQ(decimal(caso.valor, caso.casas), caso.texto);
}

TEST(Valores, ProportionRoundsHalfAwayFromZero) {
    EXPECT_EQ(aplicaAliquota(50, 1000), 5);    // 5.0
    // 125 × 1800 / 10000 is exactly 22.5, the tie that must round up.
    EXPECT_EQ(aplicaAliquota(125, 1800), 23);  // 22.5 -> 23
    EXPECT_EQ(aplicaAliquota(124, 1800), 22);  // 22.32
    // -125 × 1800 / 10000 is -22.5, which rounds away from zero to -23, where truncation would
    // give -22.
    EXPECT_EQ(proporcao(-125, 1800, 10000), -23);
}

}  // namespace
}  // namespace fiscora::gerador
