/*
 * Exercises gravaEntidade, which stores or refreshes a party in snfete keyed by CNPJ, along with
 * the text helpers it uses. grava supplies defaults for IE, bairro, number, CEP, city and street,
 * and returns the key the call settled on, because gravaEntidade can replace an empty CNPJ with
 * the key of a party found by name. The last test runs a full NF-e and CT-e import to check the
 * CEP of every stored party.
 */
#include "intake/entidade.h"

#include <gtest/gtest.h>

#include <regex>

#include "importa_nfe_fixture.h"
#include "core/texto.h"
#include "intake/importa_cte.h"

namespace fiscora {
namespace {

class EntidadeTest : public teste::ImportaNFeFixture {
protected:
    // cnpj is a copy handed to gravaEntidade, which may rewrite it; the returned value is the key
    // the row was stored or found under.
    std::string grava(std::string cnpj, std::string_view nome, std::string_view uf = "SP",
                      std::string_view ie = "123", std::string_view bairro = "Centro",
                      std::string_view numero = "10", std::string_view cep = "01310100") {
        AmbienteIntake ambiente{conexao(), config, modos, prompt, gerouLog, nullptr};
        gravaEntidade(ambiente, cnpj, ie, "EMI", uf, "São Paulo", cep, bairro, numero, "Rua D'Ouro",
                      nome);
        return cnpj;
    }
    std::map<std::string, std::string> entidade(const std::string& cnpj) {
        return linha("SELECT * FROM snfete WHERE nr_cnpj = :c", {{"c", cnpj}});
    }
};

TEST_F(EntidadeTest, NewPartyIsCleanedCutAndUpperCased) {
    // The apostrophe in "Rua D'Ouro" is removed and the street is upper-cased. The 60-character
    // bairro is cut to 50, number and CEP are cut to 10, and UF is stored as given, lower case
    // included.
    grava("11111111000111", "José d'Ávila", "sp", "123", std::string(60, 'b'), "12345678901234",
          "1234567890123");
    auto e = entidade("11111111000111");
    EXPECT_EQ(e["NM_ENTIDADE"], "JOSÉ DÁVILA");
    EXPECT_EQ(e["DS_LOG"], "RUA DOURO");
    EXPECT_EQ(e["DS_CIDADE"], "SÃO PAULO");
    EXPECT_EQ(e["DS_BAIRRO"], std::string(50, 'B'));
    EXPECT_EQ(e["DS_NUMERO"], "1234567890");
    EXPECT_EQ(e["NR_CEP"], "1234567890");
    EXPECT_EQ(e["CD_UF"], "sp");
    EXPECT_EQ(e["TP_ENTIDADE"], "EMI");
    EXPECT_EQ(e["NR_IE"], "123");
}

TEST_F(EntidadeTest, KnownPartyIsRefreshedOnlyWhenNameOrIeChanged) {
    // A known CNPJ is updated only when the name changes (ignoring case) or the stored IE was
    // empty. Here the second call fills IE and UF, the third leaves MG in place, and the fourth
    // rewrites the row.
    grava("11111111000111", "Nome Antigo", "SP", "");
    grava("11111111000111", "Nome Antigo", "MG", "999");  // IE was empty: refreshed
    EXPECT_EQ(entidade("11111111000111")["NR_IE"], "999");
    EXPECT_EQ(entidade("11111111000111")["CD_UF"], "MG");

    grava("11111111000111", "nome antigo", "RJ", "555");  // same name, IE on file: kept
    EXPECT_EQ(entidade("11111111000111")["CD_UF"], "MG");

    grava("11111111000111", "Nome Novo", "RJ", "555");
    auto e = entidade("11111111000111");
    EXPECT_EQ(e["NM_ENTIDADE"], "NOME NOVO");
    EXPECT_EQ(e["CD_UF"], "RJ");
    // A known party's UF is not checked: only new parties are refused for it.
    EXPECT_NO_THROW(grava("11111111000111", "Outro Nome", "XYZ"));
}

TEST_F(EntidadeTest, PartyWithoutCnpj) {
    // Without a CNPJ, a party is found by name ignoring case, or else given the next key in
    // sequence: "1", then "2", then "1" again. A name stored with a CNPJ under SP is also found,
    // returning that CNPJ.
    EXPECT_EQ(grava("", ""), "");  // no name: nothing at all
    EXPECT_EQ(grava("", "Foreign One", "EX"), "1");
    EXPECT_EQ(grava("", "Foreign Two", "EX"), "2");
    EXPECT_EQ(grava("", "foreign one", "EX"), "1");  // found by name
    EXPECT_EQ(grava("33333333000133", "Nacional", "SP"), "33333333000133");
    EXPECT_EQ(grava("", "Nacional", "SP"), "33333333000133");
    EXPECT_EQ(conta("snfete"), 3);

    // An unknown name without CNPJ under SP throws, and so does a new party with UF "QQ"; neither
    // call adds a row.
    try {
        grava("", "Sem Documento", "SP");
        ADD_FAILURE() << "sem exceção";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CNPJ/CPF não informado. Emitente: 'SEM DOCUMENTO'");
    }
    try {
        grava("44444444000144", "Lugar Nenhum", "QQ");
        ADD_FAILURE() << "sem exceção";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "UF inválido : 'QQ'");
    }
    EXPECT_EQ(conta("snfete"), 3);
}

TEST_F(EntidadeTest, OversizedPartyIsLeftOutQuietly) {
    // A 101-character name makes the row be skipped with no exception and no transaction left
    // open.
    EXPECT_NO_THROW(grava("55555555000155", std::string(101, 'n')));
    EXPECT_EQ(conta("snfete"), 0);
    EXPECT_FALSE(conexao().emTransacao());
}

// One rule for the parties of both documents: the CEP is a code, and
// "01310100" (São Paulo) keeps its leading zero.
TEST_F(EntidadeTest, NFeAndCTePartiesKeepTheLeadingZerosOfTheCep) {
    const std::regex cep("<CEP>[^<]*</CEP>");
    // Every CEP element of both generated documents is rewritten to one with a leading zero, so
    // any numeric conversion would show up as a lost digit.
    const std::string nfe =
        std::regex_replace(gerador.geraNFe(opcoes(1, kEmpresa)).xml, cep, "<CEP>01310100</CEP>");
    const std::string cte = std::regex_replace(gerador.geraCTe().xml, cep, "<CEP>01310100</CEP>");

    ASSERT_TRUE(importa(nfe).importou);
    AmbienteIntake ambiente{conexao(), config, modos, prompt, gerouLog, nullptr};
    std::string direcao = "M";
    bool jaExiste = false;
    ASSERT_TRUE(
        importaCTe(ambiente, nullptr, pasta.escreve("cte.xml", cte), direcao, false, jaExiste));

    const auto entidades = linhas("SELECT tp_entidade, nr_cep FROM snfete");
    // The two documents store at least four parties; each is traced by its type.
    ASSERT_GE(entidades.size(), 4U);
    for (const auto& e : entidades) {
        SCOPED_TRACE(e.at("TP_ENTIDADE"));
        EXPECT_EQ(e.at("NR_CEP"), "01310100");
    }
}

TEST(EntidadeTextoTest, CepMaiusculasECorte) {
    // cepDaEntidade keeps only digits and cuts to 10 while keeping leading zeros.
    // maiusculasAcentuadas upper-cases accented letters but leaves a symbol like ÷ alone.
    // cortaTexto counts characters, not bytes, so three accented letters survive a cut at 3.
    EXPECT_EQ(cepDaEntidade("01310100"), "01310100");
    EXPECT_EQ(cepDaEntidade("70155-857"), "70155857");
    EXPECT_EQ(cepDaEntidade(""), "");
    EXPECT_EQ(cepDaEntidade("00000000"), "00000000");
    EXPECT_EQ(cepDaEntidade("12345678901234"), "1234567890");
    EXPECT_EQ(maiusculasAcentuadas("ação çà ü ÷ x"), "AÇÃO ÇÀ Ü ÷ X");
    EXPECT_EQ(cortaTexto("ÁÉÍÓÚ", 3), "ÁÉÍ");
    EXPECT_EQ(cortaTexto("ab", 5), "ab");
}

}  // namespace
}  // namespace fiscora
