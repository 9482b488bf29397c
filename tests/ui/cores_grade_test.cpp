/*
 * Checks how colour strings from the settings are turned into QColor values, and how CoresGrade
 * picks a row's background from its status code and exported flag. The constructor takes three
 * optional colours, and the tests show which cases each one paints. A status list can also be
 * passed in, so a grid can use its own codes instead of the note grids' codes.
 */
#include "ui/grade/cores_grade.h"

#include <gtest/gtest.h>

#include "consulta/definicoes_grade.h"

namespace fiscora {
namespace {

TEST(CorDaConfiguracao, ReadsTheSettingsColourForms) {
    EXPECT_EQ(corDaConfiguracao("clYellow"), QColor(255, 255, 0));
    EXPECT_EQ(corDaConfiguracao("clSkyBlue"), QColor(0xA6, 0xCA, 0xF0));
    // The "$" form is read as hex with blue in the low byte, so 0x0000FF gives pure red.
    EXPECT_EQ(corDaConfiguracao("$000000FF"), QColor(255, 0, 0));  // blue-green-red
    // A plain decimal is read the same way: 65280 is 0x00FF00, which is green in both byte orders.
    EXPECT_EQ(corDaConfiguracao("65280"), QColor(0, 255, 0));
    EXPECT_EQ(corDaConfiguracao("#336699"), QColor(0x33, 0x66, 0x99));
    // Empty, unknown or negative forms give no colour, so the grid falls back to its default
    // background.
    EXPECT_FALSE(corDaConfiguracao(""));
    EXPECT_FALSE(corDaConfiguracao("clBtnFace"));
    EXPECT_FALSE(corDaConfiguracao("-16777201"));
}

TEST(CoresGrade, ExportedColourWinsOverTheStatusColours) {
    const CoresGrade cores{QColor(Qt::yellow), QColor(Qt::red), QColor(Qt::green)};
    EXPECT_EQ(cores.fundo("999", "N"), QColor(Qt::yellow));
    EXPECT_EQ(cores.fundo("101", "N"), QColor(Qt::red));
    EXPECT_EQ(cores.fundo("151", ""), QColor(Qt::red));
    EXPECT_EQ(cores.fundo("101", "S"), QColor(Qt::green));
    // A status outside both lists and an unexported row get no colour.
    EXPECT_FALSE(cores.fundo("100", "N"));
    const CoresGrade semExportado{QColor(Qt::yellow), std::nullopt, std::nullopt};
    // With no exported colour, "S" is ignored and status 999 still paints yellow.
    EXPECT_EQ(semExportado.fundo("999", "S"), QColor(Qt::yellow));
    EXPECT_FALSE(semExportado.fundo("101", "N"));
}

// The manifest grid keeps its status as the distribution reports it: 0 not
// verified, 3 cancelled; the note grids' codes mean nothing there.
TEST(CoresGrade, TheManifestGridPaintsItsOwnStatusCodes) {
    const CoresGrade cores{QColor(Qt::yellow), QColor(Qt::red), QColor(Qt::green)};
    const DefinicaoGrade& g = gradeManifesto();
    const auto fundo = [&](const char* situacao) {
        // The manifest's own status lists replace the note grids' codes. So 999 and 101 match
        // neither list.
        return cores.fundo(situacao, "", g.situacoesNaoVerificadas, g.situacoesCanceladas);
    };
    EXPECT_EQ(fundo("0"), QColor(Qt::yellow));
    EXPECT_EQ(fundo("3"), QColor(Qt::red));
    EXPECT_FALSE(fundo("1"));
    EXPECT_FALSE(fundo("999"));
    EXPECT_FALSE(fundo("101"));
}

}  // namespace
}  // namespace fiscora
