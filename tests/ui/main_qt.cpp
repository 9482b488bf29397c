// GoogleTest's main with a QApplication around it, on the offscreen
// platform unless the environment already chose one.

#include <gtest/gtest.h>

#include <QApplication>

#include "core/localidade.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    fiscora::preparaLocalidade();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
