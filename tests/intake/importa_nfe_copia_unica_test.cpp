// One note, one row: when another program (another workstation on the same
// database) files the same note while this one is filing it, the store's
// unique key refuses the second copy and the import reports the note as on
// file.

#include <gtest/gtest.h>

#include "importa_nfe_fixture.h"

namespace fiscora {
namespace {

class ImportaNFeCopiaUnicaTest : public teste::ImportaNFeFixture {};

TEST_F(ImportaNFeCopiaUnicaTest, ANoteFiledByAnotherProgramAfterTheLookUpIsNotFiledTwice) {
    // The other program commits its copy (header and file, under its own
    // identifier) just before this import's header reaches the table: after
    // the look-up found nothing, before the insert.
    conexao().executa(R"(CREATE TRIGGER outro_programa FOR snfetns BEFORE INSERT AS
DECLARE VARIABLE marca INTEGER;
BEGIN
  IF (RDB$GET_CONTEXT('USER_SESSION', 'COPIOU') IS NULL) THEN
  BEGIN
    marca = RDB$SET_CONTEXT('USER_SESSION', 'COPIOU', '1');
    IN AUTONOMOUS TRANSACTION DO
    BEGIN
      INSERT INTO snfetns (id_nota, nr_nota, ds_serie, nr_cnpje, nr_cnpjd, nr_chave, st_nfe)
        VALUES (GEN_ID(gn_snfetns_id_nota, 1), NEW.nr_nota, NEW.ds_serie, NEW.nr_cnpje,
                NEW.nr_cnpjd, NEW.nr_chave, 100);
      INSERT INTO snfetnsf (id_nota, df_xml)
        VALUES (GEN_ID(gn_snfetns_id_nota, 0), 'do outro programa');
    END
  END
END)");
    const auto doc = notaDeSaida(2);
    modos.ProcAuto = true;

    const auto r = importa(doc.xml);

    EXPECT_FALSE(r.importou);
    EXPECT_TRUE(r.jaExiste);
    EXPECT_EQ(conta("snfetns"), 1);
    EXPECT_EQ(linha("SELECT st_nfe FROM snfetns")["ST_NFE"], "100");
    EXPECT_EQ(linha("SELECT df_xml FROM snfetnsf")["DF_XML"], "do outro programa");
    // What the other copy lacked is completed on it, as for any note on file.
    EXPECT_EQ(conta("snfetnsi"), 2);
    EXPECT_EQ(mensagensLog(), std::vector<std::string>{"NFe já existente."});
}

TEST_F(ImportaNFeCopiaUnicaTest, AKeyOnFileUnderAnotherNumberIsNotFiledAgain) {
    const auto doc = notaDeSaida(2);
    conexao().executa(
        "INSERT INTO snfetns (id_nota, nr_nota, ds_serie, nr_chave) VALUES (77, 999999, '9', :c)",
        {{"c", doc.chave}});

    const auto r = importa(doc.xml);

    EXPECT_FALSE(r.importou);
    EXPECT_TRUE(r.jaExiste);
    EXPECT_EQ(conta("snfetns"), 1);
    EXPECT_EQ(conta("snfetnsf") + conta("snfetnsi"), 0);
    EXPECT_TRUE(mensagensLog().empty());
}

// The engine refuses the key while the other program's copy is uncommitted
// too, once the wait for its lock ends; that copy may still be rolled back,
// so this file must not count as a copy.
TEST_F(ImportaNFeCopiaUnicaTest, ACopyAnotherProgramHasNotCommittedIsNotTakenAsOnFile) {
    const auto doc = notaDeSaida(2);
    auto outroPrograma = banco.abre();
    outroPrograma->inicia();
    outroPrograma->executa(
        "INSERT INTO snfetns (id_nota, nr_nota, ds_serie, nr_chave) VALUES (77, 999999, '9', :c)",
        {{"c", doc.chave}});

    EXPECT_THROW(importa(doc.xml), ErroConflito);
    EXPECT_EQ(conta("snfetns") + conta("snfetnsf") + conta("snfetnsi"), 0);
    EXPECT_TRUE(mensagensLog().empty());

    outroPrograma->desfaz();
    const auto r = importa(doc.xml);
    EXPECT_TRUE(r.importou);
    EXPECT_FALSE(r.jaExiste);
}

}  // namespace
}  // namespace fiscora
