/*
 * Checks the text helpers for grids and the builders of filter conditions. formataMoeda writes a
 * decimal string as reais, or gives nullopt for text that is not a number; cnpjVisivel and the
 * date and time formatters shape grid cells. condicaoFiltro, condicaoParte and condicoesNotas turn
 * typed search text into SQL fragments whose typed parts travel only as bound parameters. The
 * fragment depends on the column's kind and the engine. Text a column cannot match gives either no
 * condition or "1 = 0".
 */
#include "consulta/formatos.h"

#include <gtest/gtest.h>

#include "consulta/filtro_coluna.h"
#include "consulta/filtros_pesquisa.h"

namespace fiscora {
namespace {

// 999.995 becomes R$ 1.000,00 and 12.345 becomes R$ 12,35, so a third decimal of 5 rounds up.
// -0.001 rounds to zero and loses its sign. A leading dot is accepted; empty text, letters and a
// trailing dot are not.
TEST(FormataMoeda, WritesBrazilianMoneyRoundedToCents) {
    const struct {
        const char* decimal;
        std::optional<std::string> esperado;
    } casos[] = {
        {"1234.5670", "R$ 1.234,57"},
        {"0", "R$ 0,00"},
        {"0.004", "R$ 0,00"},
        {"-0.001", "R$ 0,00"},
        {"-1234.5", "-R$ 1.234,50"},
        {"999.995", "R$ 1.000,00"},
        {"1000000", "R$ 1.000.000,00"},
        {"12.345", "R$ 12,35"},
        {".5", "R$ 0,50"},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1.", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(formataMoeda(c.decimal), c.esperado) << c.decimal;
}

// Values shorter than 9 characters show as empty, and letters are kept as they are.
TEST(FormataGrade, ShortDocumentNumbersAreNotShown) {
    EXPECT_EQ(cnpjVisivel("0"), "");
    EXPECT_EQ(cnpjVisivel("12345678"), "");
    EXPECT_EQ(cnpjVisivel("123456789"), "123456789");
    EXPECT_EQ(cnpjVisivel("12ABC34501DE35"), "12ABC34501DE35");
    EXPECT_EQ(formataDataGrade(DataHora{2026, 3, 7, 0, 0, 0}), "07/03/2026");
    // Only the time part is written; the 1899-12-30 date does not appear.
    EXPECT_EQ(formataHoraGrade(DataHora{1899, 12, 30, 9, 5, 0}), "09:05:00");
}

// Whatever is typed ends up as a parameter value; the statement text is
// made only of the program's own words.
TEST(CondicaoFiltro, TypedTextIsBoundNeverPasted) {
    const ColunaGrade* nome = gradeEntradas().coluna("NM_EMIT");
    // On Firebird the text is trimmed and used with CONTAINING, keeping % and _ as typed.
    const auto fb = condicaoFiltro(*nome, " O'Brien %_ ", TipoBanco::Firebird, "fl_1");
    ASSERT_TRUE(fb);
    EXPECT_EQ(fb->sql, "emit.nm_entidade CONTAINING :fl_1");
    ASSERT_EQ(fb->parametros.size(), 1U);
    EXPECT_EQ(std::get<std::string>(fb->parametros[0].second), "O'Brien %_");

    // On SQL Server the text is uppercased, its % and _ escaped with a backslash, and wrapped in %
    // for LIKE.
    const auto ms = condicaoFiltro(*nome, "O'Brien %_", TipoBanco::SqlServer, "fl_1");
    ASSERT_TRUE(ms);
    EXPECT_EQ(ms->sql, "UPPER(emit.nm_entidade) LIKE :fl_1 ESCAPE '\\'");
    EXPECT_EQ(std::get<std::string>(ms->parametros[0].second), "%O'BRIEN \\%\\_%");
}

TEST(CondicaoFiltro, EachKindOfColumnAsksItsOwnQuestion) {
    const DefinicaoGrade& g = gradeEntradas();
    const auto numero = condicaoFiltro(*g.coluna("NR_NOTA"), "12", TipoBanco::Firebird, "p");
    ASSERT_TRUE(numero);
    EXPECT_EQ(numero->sql, "CAST(snfetne.nr_nota AS VARCHAR(20)) LIKE :p ESCAPE '\\'");
    // Non-digit text on a number column gives "1 = 0", which matches no row.
    EXPECT_EQ(condicaoFiltro(*g.coluna("NR_NOTA"), "12a", TipoBanco::Firebird, "p")->sql, "1 = 0");

    const auto valor = condicaoFiltro(*g.coluna("VR_TOTAL"), "1.234,5", TipoBanco::Firebird, "p");
    ASSERT_TRUE(valor);
    // The Brazilian form "1.234,5" is bound as the decimal "1234.5".
    EXPECT_EQ(std::get<Decimal>(valor->parametros[0].second).texto, "1234.5");

    // A date without its year gives no condition; a full date is bound as that day at midnight.
    EXPECT_FALSE(condicaoFiltro(*g.coluna("DT_EMISSAO"), "07/03", TipoBanco::Firebird, "p"));
    const auto dia =
        condicaoFiltro(*g.coluna("DT_EMISSAO"), "07/03/2026", TipoBanco::Firebird, "p");
    ASSERT_TRUE(dia);
    EXPECT_EQ(std::get<DataHora>(dia->parametros[0].second), (DataHora{2026, 3, 7, 0, 0, 0}));

    const auto cancelada =
        condicaoFiltro(*g.coluna("ST_NFE"), "Cancelada", TipoBanco::Firebird, "p");
    ASSERT_TRUE(cancelada);
    // Status labels are bound as codes: "Cancelada" as 101, and "Pendente" as "P" for FG_ENT.
    EXPECT_EQ(std::get<std::int64_t>(cancelada->parametros[0].second), 101);
    const auto pendente = condicaoFiltro(*g.coluna("FG_ENT"), "Pendente", TipoBanco::Firebird, "p");
    ASSERT_TRUE(pendente);
    EXPECT_EQ(std::get<std::string>(pendente->parametros[0].second), "P");

    // This label on this column, like text that is only spaces on any column, gives no condition
    // at all.
    EXPECT_FALSE(
        condicaoFiltro(*g.coluna("ST_MANIFESTO2"), "Sem manifestação", TipoBanco::Firebird, "p"));
    EXPECT_FALSE(condicaoFiltro(*g.coluna("NR_NOTA"), "   ", TipoBanco::Firebird, "p"));
}

TEST(CondicaoParte, DigitsSearchTheCnpjAndAnythingElseTheName) {
    // Only digits search the CNPJ. Letters mixed with digits search both the CNPJ and the
    // uppercased name, with one parameter, "%12ABC345%".
    EXPECT_EQ(condicaoParte("emit", "11222333", "e").sql, "emit.nr_cnpj LIKE :e ESCAPE '\\'");
    // Dots and slashes make it a name, as typed.
    EXPECT_EQ(condicaoParte("emit", "11.222.333/0001-81", "e").sql,
              "UPPER(emit.nm_entidade) LIKE :e ESCAPE '\\'");
    // An alphanumeric CNPJ could be either.
    EXPECT_EQ(condicaoParte("dest", "12abc345", "d").sql,
              "dest.nr_cnpj LIKE :d ESCAPE '\\' OR UPPER(dest.nm_entidade) LIKE :d ESCAPE '\\'");
    EXPECT_EQ(std::get<std::string>(condicaoParte("dest", "12abc345", "d").parametros[0].second),
              "%12ABC345%");
}

// With usaCampo, a third condition compares the note number exactly. Text that is not a number
// turns it into "1 = 0", and turning usaCampo off drops it.
TEST(CondicoesNotas, FieldNumberMatchesOnlyNumbers) {
    FiltroNotas f;
    f.entrada = false;
    f.campo = "NRO";
    f.valorCampo = "12";
    auto c = condicoesNotas(f);
    ASSERT_EQ(c.size(), 3U);
    EXPECT_EQ(c[2].sql, "snfetns.nr_nota = :campo");
    f.valorCampo = "12'; DROP TABLE snfetns; --";
    c = condicoesNotas(f);
    EXPECT_EQ(c.back().sql, "1 = 0");
    f.usaCampo = false;
    EXPECT_EQ(condicoesNotas(f).size(), 2U);
}

}  // namespace
}  // namespace fiscora
