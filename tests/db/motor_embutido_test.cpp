// The embedded engine's configuration folder of an installation: laid in
// SuperClassic mode with links into the engine, brought back when someone
// changed it, and refused without harm when the engine is not there.

#include "db/motor_embutido.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;
using teste::PastaTemporaria;

TEST(MotorEmbutido, TheFolderIsLaidInSuperClassicModeWithLinksIntoTheEngine) {
    PastaTemporaria motor;
    motor.escreve("plugins/libEngine12.so", "");
    motor.escreve("firebird.msg", "");
    PastaTemporaria instalacao;
    const fs::path pasta = instalacao / "firebird";

    ASSERT_TRUE(preparaPastaMotor(pasta, {motor.caminho()}));
    EXPECT_EQ(instalacao.le("firebird/firebird.conf"), textoFirebirdConf());
    EXPECT_NE(textoFirebirdConf().find("\nServerMode = SuperClassic\n"), std::string::npos);
    EXPECT_EQ(fs::read_symlink(pasta / "plugins"), motor / "plugins");
    EXPECT_EQ(fs::read_symlink(pasta / "firebird.msg"), motor / "firebird.msg");
    // What the engine does not have is not linked.
    EXPECT_FALSE(fs::exists(fs::symlink_status(pasta / "intl")));

    // A changed file and a link moved elsewhere are put back.
    instalacao.escreve("firebird/firebird.conf", "ServerMode = Super\n");
    fs::remove(pasta / "plugins");
    fs::create_symlink("/nowhere", pasta / "plugins");
    ASSERT_TRUE(preparaPastaMotor(pasta, {motor.caminho()}));
    EXPECT_EQ(instalacao.le("firebird/firebird.conf"), textoFirebirdConf());
    EXPECT_EQ(fs::read_symlink(pasta / "plugins"), motor / "plugins");
    // Nothing of the work is left behind.
    int arquivos = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(pasta)) ++arquivos;
    EXPECT_EQ(arquivos, 5);
}

TEST(MotorEmbutido, WithoutTheEngineNoConfigurationIsLaid) {
    PastaTemporaria instalacao;
    EXPECT_FALSE(preparaPastaMotor(instalacao / "firebird", {instalacao / "sem-motor"}));
    EXPECT_FALSE(preparaPastaMotor(instalacao / "firebird", {}));
    EXPECT_FALSE(fs::exists(instalacao / "firebird" / "firebird.conf"));
}

}  // namespace
}  // namespace fiscora
