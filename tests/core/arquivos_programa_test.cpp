/*
 * Checks verificaArquivos on a temporary folder. Each test builds a full installation with
 * instalaTudo, removes or spoils pieces, and expects false along with the one missing path
 * reported in the out string. The programs come before the settings file, which comes before the
 * schema patterns, and only the last missing item in that order is kept. A passing check empties
 * the string. A non-empty schema setting replaces each model's schemas folder under the program
 * folder with a folder per model under that setting.
 */
#include "core/arquivos_programa.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

class ArquivosPrograma : public ::testing::Test {
protected:
    // Created at construction, so cria and instalaTudo can rely on the program folder existing.
    ArquivosPrograma() { fs::create_directories(pasta_); }

    static void cria(const fs::path& arquivo) {
        fs::create_directories(arquivo.parent_path());
        // The temporary stream writes "x" and closes at the end of the statement, leaving a
        // regular file.
        std::ofstream(arquivo) << "x";
    }

    // A complete installation, with the task program as a link to the interactive one.
    void instalaTudo() const {
        for (const char* programa : {"FiscoraP", "FiscoraT", "FiscoraCons"}) {
            cria(pasta_ / programa);
        }
        // The link target is relative and resolves inside the program folder, so removing FiscoraT
        // leaves the link dangling.
        fs::create_symlink("FiscoraT", pasta_ / "FiscoraTA");
        cria(pasta_ / kArquivoIni);
        for (const char* modelo : {"NFe", "CTe", "MDFe"}) {
            cria(pasta_ / modelo / "schemas" / "leiaute_v1.00.xsd");
        }
    }

    teste::PastaTemporaria temporaria_;
    // Declared after temporaria_, so members initialise in that order and caminho() is called on a
    // built object.
    const fs::path raiz_ = temporaria_.caminho();
    const fs::path pasta_ = raiz_ / "programa";
};

TEST_F(ArquivosPrograma, CompleteInstallationPasses) {
    instalaTudo();
    // Starts non-empty so the test shows that a passing check clears the text.
    std::string faltando = "resto de outra verificação";
    EXPECT_TRUE(verificaArquivos(pasta_, "", faltando));
    EXPECT_EQ(faltando, "");
}

TEST_F(ArquivosPrograma, ReportsOnlyTheLastMissingItemInCheckOrder) {
    instalaTudo();
    fs::remove(pasta_ / "FiscoraP");
    fs::remove(pasta_ / kArquivoIni);
    std::string faltando;
    EXPECT_FALSE(verificaArquivos(pasta_, "", faltando));
    // FiscoraP and the settings file are both missing, yet only the settings file, later in the
    // order, is reported.
    EXPECT_EQ(faltando, (pasta_ / kArquivoIni).string());

    fs::remove_all(pasta_ / "CTe");
    EXPECT_FALSE(verificaArquivos(pasta_, "", faltando));
    // The first two items are still missing, but the schema pattern comes later and replaces them.
    EXPECT_EQ(faltando, (pasta_ / "CTe" / "schemas" / "*.xsd").string());
}

TEST_F(ArquivosPrograma, DanglingProgramLinkCountsAsMissing) {
    instalaTudo();
    fs::remove(pasta_ / "FiscoraT");
    std::string faltando;
    EXPECT_FALSE(verificaArquivos(pasta_, "", faltando));
    // FiscoraT itself is missing after FiscoraTA in check order.
    EXPECT_EQ(faltando, (pasta_ / "FiscoraT").string());

    cria(pasta_ / "FiscoraT");
    fs::remove(pasta_ / "FiscoraCons");
    // A folder standing where a program should be counts as missing.
    fs::create_directory(pasta_ / "FiscoraCons");
    EXPECT_FALSE(verificaArquivos(pasta_, "", faltando));
    EXPECT_EQ(faltando, (pasta_ / "FiscoraCons").string());
}

TEST_F(ArquivosPrograma, SchemaSettingReplacesTheProgramFolderSchemas) {
    instalaTudo();
    fs::remove_all(pasta_ / "NFe");
    fs::remove_all(pasta_ / "CTe");
    fs::remove_all(pasta_ / "MDFe");
    const fs::path schemas = raiz_ / "schemas";
    cria(schemas / "NFe" / "nfe_v4.00.xsd");
    cria(schemas / "CTe" / "cte_v4.00.xsd");
    std::string faltando;
    // With the setting given, only the setting's model folders are searched; MDFe has no xsd there
    // and is reported.
    EXPECT_FALSE(verificaArquivos(pasta_, schemas.string(), faltando));
    EXPECT_EQ(faltando, (schemas / "MDFe" / "*.xsd").string());

    cria(schemas / "MDFe" / "mdfe_v3.00.xsd");
    EXPECT_TRUE(verificaArquivos(pasta_, schemas.string(), faltando));
}

TEST_F(ArquivosPrograma, OnlyRegularXsdFilesSatisfyASchemaPattern) {
    instalaTudo();
    const fs::path mdfe = pasta_ / "MDFe" / "schemas";
    fs::remove_all(mdfe);
    // A folder named like a schema, a text file and a dangling link all fail to satisfy the
    // pattern.
    fs::create_directories(mdfe / "x.xsd");
    cria(mdfe / "readme.txt");
    fs::create_symlink("ausente.xsd", mdfe / "quebrado.xsd");
    std::string faltando;
    EXPECT_FALSE(verificaArquivos(pasta_, "", faltando));
    EXPECT_EQ(faltando, (mdfe / "*.xsd").string());

    // The upper-case extension is accepted, so the extension is compared without regard to case.
    cria(mdfe / "MDFE_V3.00.XSD");
    EXPECT_TRUE(verificaArquivos(pasta_, "", faltando)) << faltando;
}

}  // namespace
}  // namespace fiscora
