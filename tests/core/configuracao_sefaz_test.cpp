/*
 * Checks two things. leConfiguracaoSefaz turns read settings into the parameters of the NFe and
 * CTe services, taking the settings, the program folder, the start modes and a quilvar folder, and
 * returning one ServicoSefaz per document type plus the NFe version and the logo path.
 * copiaSchemas copies schema folders under the quilvar folder and repoints SEFAZ.SCHEMA in the
 * Configuracao it is given at the copy.
 */
#include "core/configuracao_sefaz.h"

#include <gtest/gtest.h>

#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

using teste::PastaTemporaria;

TEST(ConfiguracaoSefaz, TimeoutTlsAndServiceParameters) {
    struct Caso {
        int timeout;
        int libSSL;
        int esperadoMs;
        PoliticaTls tls;
    };
    PastaTemporaria pasta;
    // Timeouts 0 and 1 both give 5000 ms while 30 gives 30000; LibSSL 9 and 4 allow only TLS 1.2,
    // while 2 and 0 allow 1.2 or above.
    for (const Caso& caso :
         {Caso{1, 9, 5000, PoliticaTls::SomenteTls12}, Caso{0, 4, 5000, PoliticaTls::SomenteTls12},
          Caso{30, 2, 30000, PoliticaTls::Tls12OuMaior},
          Caso{5, 0, 5000, PoliticaTls::Tls12OuMaior}}) {
        Configuracao c;
        c.SEFAZ.Timeout = caso.timeout;
        c.Certificados.LibSSL = caso.libSSL;
        c.SEFAZ.UF = "RS";
        c.SEFAZ.Ambiente = 2;
        c.Processamento.DirTemp = "/var/tmp/fiscora/";
        const auto r = leConfiguracaoSefaz(c, pasta.caminho(), {}, pasta / "sem-quilvar");
        // Both services take the same shared values.
        for (const ServicoSefaz* s : {&r.nfe, &r.cte}) {
            EXPECT_EQ(s->timeoutMs, caso.esperadoMs) << caso.timeout;
            EXPECT_EQ(s->tls, caso.tls) << caso.libSSL;
            EXPECT_EQ(s->ambiente, 2);
            EXPECT_EQ(s->uf, "RS");
            // The download folder is the temporary folder plus downloads/.
            EXPECT_EQ(s->pastaDownload, "/var/tmp/fiscora/downloads/");
            EXPECT_FALSE(s->proxy.has_value());
        }
    }
}

TEST(ConfiguracaoSefaz, ProxyOnlyWithAHostAndItsPortAsText) {
    PastaTemporaria pasta;
    Configuracao c;
    // User, password and port without a host yield no proxy.
    c.Proxy = {"", "u", "p", 3128};
    EXPECT_FALSE(leConfiguracaoSefaz(c, pasta.caminho(), {}, pasta / "x").nfe.proxy.has_value());
    c.Proxy.Host = "proxy.local";
    const auto r = leConfiguracaoSefaz(c, pasta.caminho(), {}, pasta / "x");
    // Once a host is set, the port is passed on as text.
    EXPECT_EQ(r.cte.proxy, (ProxySefaz{"proxy.local", "3128", "u", "p"}));
}

TEST(ConfiguracaoSefaz, SchemaFoldersLayoutAndLogo) {
    PastaTemporaria pasta;
    Configuracao c;
    auto r = leConfiguracaoSefaz(c, pasta.caminho(), {}, pasta / "x");
    // Without SCHEMA, each service's schemas sit under the program folder in its own schemas
    // folder; the default Versao gives 3.10 and the logo defaults to Report/logo.bmp.
    EXPECT_EQ(r.nfe.pastaSchemas, pasta / "NFe" / "schemas" / "");
    EXPECT_EQ(r.cte.pastaSchemas, pasta / "CTe" / "schemas" / "");
    EXPECT_EQ(r.versaoNFe, "3.10");
    EXPECT_EQ(r.logo, pasta / "Report" / "logo.bmp");

    c.SEFAZ.SCHEMA = "/srv/schemas";
    c.SEFAZ.Versao = 1;
    c.Exporta.LogoMarca = "/srv/logo.png";
    r = leConfiguracaoSefaz(c, pasta.caminho(), {}, pasta / "x");
    // A set SCHEMA is used as the base with just the type's folder added; Versao 1 selects 4.00
    // and a set logo path is used as given.
    EXPECT_EQ(r.nfe.pastaSchemas, std::filesystem::path("/srv/schemas/NFe/"));
    EXPECT_EQ(r.versaoNFe, "4.00");
    EXPECT_EQ(r.logo, "/srv/logo.png");
}

TEST(ConfiguracaoSefaz, RefusesAnUnknownEnvironment) {
    PastaTemporaria pasta;
    Configuracao c;
    c.SEFAZ.Ambiente = 0;
    // Ambiente 0 is refused with std::invalid_argument.
    EXPECT_THROW(leConfiguracaoSefaz(c, pasta.caminho(), {}, pasta / "x"), std::invalid_argument);
}

class CopiaSchemasTest : public ::testing::Test {
protected:
    PastaTemporaria pasta;
    std::filesystem::path quilvar = pasta / "quilvar";
    std::filesystem::path destino = quilvar / "Fiscora" / "Schemas";
    Configuracao config;

    // Each source folder holds an .xsd and a text file, and SCHEMA points at the source; the
    // destination does not exist yet.
    void SetUp() override {
        std::filesystem::create_directories(quilvar);
        for (const char* f : {"NFe", "CTe", "MDFe"}) {
            pasta.escreve(std::filesystem::path("origem") / f / (std::string(f) + ".xsd"), "novo");
            pasta.escreve(std::filesystem::path("origem") / f / "leia.txt", "");
        }
        config.SEFAZ.SCHEMA = (pasta / "origem" / "").string();
    }
};

TEST_F(CopiaSchemasTest, CreatesTheSharedFoldersCopiesAndRelocates) {
    // The destination is missing, so the copy runs unforced; only .xsd files go over and SCHEMA
    // moves to the copy.
    copiaSchemas(config, pasta.caminho(), {}, false, quilvar);
    EXPECT_EQ(config.SEFAZ.SCHEMA, (destino / "").string());
    EXPECT_EQ(pasta.le(destino / "CTe" / "CTe.xsd"), "novo");
    EXPECT_FALSE(std::filesystem::exists(destino / "CTe" / "leia.txt"));
}

TEST_F(CopiaSchemasTest, CopiesOnlyWhenForcedOnceTheFoldersExist) {
    // The destination folders already exist, holding old files.
    for (const char* f : {"NFe", "CTe", "MDFe"})
        pasta.escreve(destino / f / (std::string(f) + ".xsd"), "velho");
    Configuracao semForca = config;
    copiaSchemas(semForca, pasta.caminho(), {}, false, quilvar);
    EXPECT_EQ(pasta.le(destino / "NFe" / "NFe.xsd"), "velho");
    // Forced, the copy overwrites them.
    copiaSchemas(config, pasta.caminho(), {}, true, quilvar);
    EXPECT_EQ(pasta.le(destino / "NFe" / "NFe.xsd"), "novo");
    // Relocated already: forcing again copies the folder onto itself harmlessly.
    EXPECT_NO_THROW(copiaSchemas(config, pasta.caminho(), {}, true, quilvar));
}

TEST_F(CopiaSchemasTest, DoesNothingInTheParametersProgramOrWithoutTheFolder) {
    ModosExecucao parametros;
    parametros.ExeParametro = true;
    const std::string antes = config.SEFAZ.SCHEMA;
    // Neither the parameters program nor a missing quilvar folder copies or repoints anything,
    // even when forced.
    copiaSchemas(config, pasta.caminho(), parametros, true, quilvar);
    copiaSchemas(config, pasta.caminho(), {}, true, pasta / "nao-existe");
    EXPECT_EQ(config.SEFAZ.SCHEMA, antes);
    EXPECT_FALSE(std::filesystem::exists(destino));
}

}  // namespace
}  // namespace fiscora
