/*
 * Checks the Brazilian print formats: decimals with a dot between thousands and a comma before the
 * decimals, masks for keys, tax ids, postal codes, document numbers and series, dates, and the
 * width of the product code column.
 */
#include "report/formatos_impressao.h"

#include <gtest/gtest.h>

#include "report/configuracao_impressao.h"

using namespace fiscora::relatorio;

TEST(FormatosImpressao, DecimalsAreWrittenTheBrazilianWayWithoutLosingDigits) {
    struct Caso {
        const char* texto;
        int minimas, maximas;
        const char* esperado;
    };
    const Caso casos[] = {
        {"1234.5", 2, 2, "1.234,50"},
        {"0.00", 2, 2, "0,00"},
        {"1234567.891", 2, 2, "1.234.567,89"},
        {"9.995", 2, 2, "10,00"},
        {"-12.30", 2, 2, "-12,30"},
        // A unit price below a cent keeps its significant decimals.
        {"0.0045000000", 2, 10, "0,0045"},
        {"12.5000", 2, 4, "12,50"},
        {"3", 2, 2, "3,00"},
        {"00012.10", 2, 2, "12,10"},
        {"", 2, 2, ""},
        {"abc", 2, 2, "abc"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(decimalBr(c.texto, c.minimas, c.maximas), c.esperado) << c.texto;
}

// A 14-character id takes the CNPJ mask even with letters, 11 characters take the CPF mask, and
// any other length comes back as given.
TEST(FormatosImpressao, KeysDocumentsAndNumbersGetTheirMasks) {
    EXPECT_EQ(chaveEmGrupos("35180834128745000152550010000474491454651420"),
              "3518 0834 1287 4500 0152 5500 1000 0474 4914 5465 1420");
    EXPECT_EQ(cnpjCpfFormatado("34128745000152"), "34.128.745/0001-52");
    EXPECT_EQ(cnpjCpfFormatado("12ABC34501DE35"), "12.ABC.345/01DE-35");
    EXPECT_EQ(cnpjCpfFormatado("12345678909"), "123.456.789-09");
    EXPECT_EQ(cnpjCpfFormatado("123"), "123");
    EXPECT_EQ(cepFormatado("01311000"), "01311-000");
    EXPECT_EQ(numeroDocumento("47449"), "000.047.449");
    EXPECT_EQ(serieDocumento("1"), "001");
    EXPECT_EQ(dataHoraBr("2018-08-15T16:16:57-03:00"), "15/08/2018 16:16:57");
    EXPECT_EQ(dataBr(std::string_view("2024-03-15")), "15/03/2024");
}

// Codes of 3 and 12 characters both give 54, so the minimum holds up to at least 12 characters.
TEST(FormatosImpressao, TheProductCodeColumnGrowsWithTheLongestCodeFromAMinimum) {
    EXPECT_EQ(larguraCodigoProduto(3), 54);
    EXPECT_EQ(larguraCodigoProduto(12), 54);
    EXPECT_EQ(larguraCodigoProduto(20), 85);
}
