#include "ui/cores_grade.h"

#include <gtest/gtest.h>

namespace fiscora {
namespace {

TEST(CorDaConfiguracao, ReadsTheSettingsColourForms) {
    EXPECT_EQ(corDaConfiguracao("clYellow"), QColor(255, 255, 0));
    EXPECT_EQ(corDaConfiguracao("clSkyBlue"), QColor(0xA6, 0xCA, 0xF0));
    EXPECT_EQ(corDaConfiguracao("$000000FF"), QColor(255, 0, 0));  // blue-green-red
    EXPECT_EQ(corDaConfiguracao("65280"), QColor(0, 255, 0));
    EXPECT_EQ(corDaConfiguracao("#336699"), QColor(0x33, 0x66, 0x99));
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
    EXPECT_FALSE(cores.fundo("100", "N"));
    const CoresGrade semExportado{QColor(Qt::yellow), std::nullopt, std::nullopt};
    EXPECT_EQ(semExportado.fundo("999", "S"), QColor(Qt::yellow));
    EXPECT_FALSE(semExportado.fundo("101", "N"));
}

}  // namespace
}  // namespace fiscora
