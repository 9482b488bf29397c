/*
 * Checks how values are read from a portal page's text. `TrechoPagina::valor` finds a label,
 * ignoring case and accents, and reads either up to the cell separator "|&|" or a fixed number of
 * characters. `celulasDaPagina` turns line breaks into separators. `numeroPagina` turns
 * Brazilian-formatted numbers into exact dot-decimal strings with the field's number of decimals.
 * `dataPagina` turns dd/mm/yyyy into ISO dates, and `codigoPagina` accepts only codes in a given
 * list. Positions count characters, not UTF-8 bytes.
 */
#include "portal/campos_pagina_portal.h"

#include <gtest/gtest.h>

#include <array>

#include "portal/leitor_pagina_portal.h"

namespace fiscora {
namespace {

// A width of 0 reads to the next "|&|" or to the end of the text. A positive width reads that many
// characters after the label.
struct CasoCampo {
    const char* texto;
    const char* rotulo;
    std::size_t largura;
    const char* valor;
};

// clang-format off
const auto kCampos = std::to_array<CasoCampo>({
    {"CNPJ12.345.678/0001-95|&|UFSP", "CNPJ", 0, "12.345.678/0001-95"},  // up to the cell's end
    {"Nome|&|UFSP", "UF", 0, "SP"},                                      // up to the text's end
    {"Natureza da Operação   VENDA  |&|", "Natureza da Operação", 0, "VENDA"},
    {"Valor1,00|&|Valor2,00", "Valor", 0, "1,00"},                       // the first occurrence
    {"inscrição estadual123", "INSCRIÇÃO ESTADUAL", 0, "123"},           // case, accents too
    {"Chassi do veículo 9BW|&|Cor 1", "Chassi do veículo ", 0, "9BW"},   // the label trimmed
    {"Nome / Razão SocialA &amp; B &lt;C&gt;", "Nome / Razão Social", 0, "A & B <C>"},
    {"Outro|&|", "CNPJ", 0, ""},
    {"Processo0 - com aplicativo", "Processo", 1, "0"},
    {"Processo 0 - com aplicativo", "Processo", 1, "0"},  // one blank: the cell, trimmed
    {"Município3550308 - SAO PAULO", "Município", 7, "3550308"},
    {"Município3550308 - SAO PAULO", "Município", 2, "35"},
    {"País1058 - BRASIL", "País", 4, "1058"},
    {"Código de Situação da Operação 201 - Tributada", "Código de Situação da Operação", 4, "201"},
    {"Código de Situação da Operação101|&|x", "Código de Situação da Operação", 4, "101"},
    {"CST01 - Operação", "CST", 2, "01"},
    {"CST 01 - Operação", "CST", 2, "01"},  // a blank after "CST" makes it 3 characters
});
// clang-format on

TEST(LeitorPaginaPortalCampos, TheFieldReaderTakesWidthsBlanksAndTheCstRule) {
    for (const CasoCampo& c : kCampos) {
        // Each failure is tagged with its text and label, because the loop runs every case inside
        // one test.
        SCOPED_TRACE(std::string(c.texto) + " / " + c.rotulo);
        EXPECT_EQ(TrechoPagina(c.texto).valor(c.rotulo, c.largura), c.valor);
    }
}

TEST(LeitorPaginaPortalCampos, LineBreaksBecomeCellSeparators) {
    // Each of "\r\n", "\n" and "\r" becomes one separator, so "a\r\nb" gives "a|&|b" and not two
    // separators.
    EXPECT_EQ(celulasDaPagina("a\r\nb\nc\rd\r\n"), "a|&|b|&|c|&|d|&|");
}

struct CasoNumero {
    const char* valor;
    CasasDecimais casas;
    const char* decimal;
};

// clang-format off
const auto kNumeros = std::to_array<CasoNumero>({
    {"1.234,5600", CasasDecimais::Moeda, "1234.56"},
    {"1.234,5650", CasasDecimais::Moeda, "1234.57"},  // half up, on the digits
    {"99,995", CasasDecimais::Moeda, "100.00"},
    {"007,50", CasasDecimais::Moeda, "7.50"},
    {"1.100", CasasDecimais::Moeda, "1100.00"},       // dots group thousands
    {"", CasasDecimais::Moeda, "0.00"},
    {"R$ 1,00", CasasDecimais::Moeda, "0.00"},       // not a number
    {"1,2,3", CasasDecimais::Moeda, "0.00"},
    {"18", CasasDecimais::Percentual, "18.00"},
    {"1,6500", CasasDecimais::Percentual, "1.6500"},
    {"18,12345", CasasDecimais::Percentual, "18.1235"},
    {"3", CasasDecimais::Quantidade, "3.0000"},
    {"1.000,00005", CasasDecimais::Quantidade, "1000.0001"},
    {"50,0000000000", CasasDecimais::ValorUnitario, "50.0000000000"},
    {"0,2", CasasDecimais::ValorUnitario, "0.20"},
    {"1.050,5", CasasDecimais::Peso, "1050.500"},
});
// clang-format on

TEST(LeitorPaginaPortalCampos, NumbersBecomeExactDecimalsWithTheFieldsDecimals) {
    // The results show the decimals of each kind. Moeda always has 2. Quantidade always has 4.
    // Percentual has 2 to 4 ("18" gives "18.00", "18,12345" gives "18.1235"). ValorUnitario has 2
    // to 10. Peso has 3. Rounding is half up: "1.234,5650" gives "1234.57". Text that is not a
    // number gives a zero value.
    for (const CasoNumero& c : kNumeros) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(numeroPagina(c.valor, c.casas), c.decimal);
    }
}

TEST(LeitorPaginaPortalCampos, ADotWithoutACommaIsTheDecimalPointOfTheTaxesEstimate) {
    // `pontoDecimalPagina` makes a lone dot count as the decimal point ("345.67" gives 345.67).
    // When a comma is present, the dot is still a thousands separator.
    EXPECT_EQ(numeroPagina(pontoDecimalPagina("345.67"), CasasDecimais::Moeda), "345.67");
    EXPECT_EQ(numeroPagina(pontoDecimalPagina("1.345,67"), CasasDecimais::Moeda), "1345.67");
}

TEST(LeitorPaginaPortalCampos, DatesAreReadByTheirPlaces) {
    EXPECT_EQ(dataPagina("01/02/2020"), "2020-02-01");
    // Only the first ten characters are read as the date, so trailing text such as a time is
    // ignored.
    EXPECT_EQ(dataPagina("29/02/2020 às 10:11:12-03:00"), "2020-02-29");
    EXPECT_EQ(dataPagina(""), "");
    // An impossible day, 29 February in a non-leap year, single-digit fields and words all throw
    // `ErroPaginaPortal`.
    for (const char* invalida : {"32/01/2020", "29/02/2021", "1/2/2020", "ontem"}) {
        SCOPED_TRACE(invalida);
        EXPECT_THROW(dataPagina(invalida), ErroPaginaPortal);
    }
}

TEST(LeitorPaginaPortalCampos, ACodeTheLayoutDoesNotKnowCannotBeStored) {
    EXPECT_EQ(codigoPagina("4", codigos_nfe::modBCST), "4");
    EXPECT_EQ(codigoPagina("", codigos_nfe::modBCST), "");
    try {
        // `FAIL` after the call is reached only if no exception is thrown. The catch then checks
        // the exact message, which ends with the rejected code.
        codigoPagina("7", codigos_nfe::modBCST);
        FAIL() << "7 não é modalidade da BC do ICMS ST";
    } catch (const ErroPaginaPortal& e) {
        EXPECT_STREQ(e.what(), "Conteúdo inválido. 7");
    }
}

TEST(LeitorPaginaPortalCampos, CharactersAreCountedNotBytes) {
    // Starting at character 1, fourteen characters give "(Cód.: 110100)". In UTF-8 this is 15
    // bytes, because "ó" takes two.
    EXPECT_EQ(caracteresPagina("(Cód.: 110100) x", 1, 14), "(Cód.: 110100)");
    // Counting from 1, character 8 of "Título|&|Ção" is "&", even though "í" takes two bytes.
    EXPECT_EQ(TrechoPagina("Título|&|Ção").aPartirDoCaractere(8).texto(), "&|Ção");
}

}  // namespace
}  // namespace fiscora
