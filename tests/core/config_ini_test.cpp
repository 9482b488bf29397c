/*
 * Checks reading and saving the program's INI settings through ArquivoConfig. Reading fills a
 * Configuracao, using defaults for missing or unusable values and accepting older key forms.
 * Saving rewrites the program's own sections in a fixed order and leaves other sections as found.
 * It also stores secrets in the encoded hex form and keeps the file's owner, group and mode. The
 * fixture gives each test a temporary folder for the settings file and an ArquivoConfig opened on
 * it with the default key, and two samples from the test data folder supply a legacy file and the
 * expected output of a save.
 */
#include "core/config_ini.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <vector>

#include "core/campos_config.h"
#include "core/chave_segredo.h"
#include "core/codificador_segredo.h"
#include "core/segredo_no_ini.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

using teste::PastaTemporaria;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Reads a sample whole and in binary, so CR and LF bytes are compared exactly.
std::string arquivoDeDados(const char* nome) {
    std::ifstream in(std::filesystem::path(FISCORA_TEST_DATA) / nome, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ConfigIni : public ::testing::Test {
protected:
    PastaTemporaria pasta;
    // Opened on the temporary folder, where the settings file is written and read.
    ArquivoConfig arquivo{pasta.caminho(), std::string(kChavePadrao)};

    // Writes the text as the settings file, then reads it with the given start modes; the default
    // means no switches.
    Configuracao le(std::string_view conteudo, const ModosExecucao& modos = {}) {
        pasta.escreve("kvoDEdA.ini", conteudo);
        return arquivo.ler(modos);
    }
    std::string ini() const { return pasta.le("kvoDEdA.ini"); }
};

TEST_F(ConfigIni, AMissingFileReadsAsEveryDefault) {
    // No file was written, so each value is the built-in default.
    const Configuracao c = arquivo.ler({});
    EXPECT_EQ(c.DB.DBType, 0);
    EXPECT_TRUE(c.Entradas.empty());
    // Position 0 of the output folders exists even with nothing read, as one empty string.
    EXPECT_THAT(c.Saidas.Diretorio, ElementsAre(""));
    // The temporary folder defaults to tmp under the settings folder, ending in a separator.
    EXPECT_EQ(c.Processamento.DirTemp, (pasta / "tmp" / "").string());
    EXPECT_EQ(c.Processamento.Intervalo, 3);
    EXPECT_EQ(c.SEFAZ.Ambiente, 1);
    EXPECT_EQ(c.SEFAZ.Timeout, 5);
    EXPECT_EQ(c.Opcoes.CORLNFGE, "Blue");
    EXPECT_EQ(c.Opcoes.ULTSTRUT, "01/01/1900");
    EXPECT_TRUE(c.Opcoes.ShowMsgManif);
    EXPECT_EQ(c.Opcoes.DiasDelLog, 3);
    EXPECT_EQ(c.Opcoes.ClassiNfe, 1);
    EXPECT_EQ(c.Certificados.LibSSL, 2);
    EXPECT_TRUE(c.Empresas.empty());
}

TEST_F(ConfigIni, ReadsAnOlderFileWithItsLegacyFormsAndBadValues) {
    const Configuracao c = le(arquivoDeDados("legado.ini"));

    EXPECT_EQ(c.DB.DBType, 1);  // names match without regard to case
    EXPECT_EQ(c.DB.Database, "servidor/3050:C:\\Dados\\FISCORA.FDB");
    EXPECT_EQ(c.DB.ID, 42);

    // Unnumbered mailbox first, then from index 1 until the first gap.
    ASSERT_EQ(c.Entradas.size(), 2U);
    EXPECT_EQ(c.Entradas[0].POP3Host, "pop.antigo.com.br");
    EXPECT_EQ(c.Entradas[0].POP3Port, 110);
    EXPECT_TRUE(c.Entradas[0].IMAP);
    EXPECT_EQ(c.Entradas[0].ReadFrom, "Fiscal");
    EXPECT_EQ(c.Entradas[0].DiasEmail, 15);
    EXPECT_EQ(c.Entradas[1].POP3Host, "imap.novo.com.br");
    EXPECT_TRUE(c.Entradas[1].SSL);
    EXPECT_FALSE(c.Entradas[1].IMAP);

    // Position 0 is read even when empty; the numbered keys until the first empty one.
    EXPECT_THAT(c.Saidas.Diretorio, ElementsAre("", "/srv/xml/entrada", "/srv/xml/saida"));

    EXPECT_TRUE(c.Processamento.NProcXMLSP);  // Entradas wins over Processamento
    EXPECT_EQ(c.Processamento.Intervalo, 3);  // not a number: default
    EXPECT_EQ(c.Processamento.DiasCanc, 7);
    EXPECT_EQ(c.SEFAZ.Timeout, 5);  // empty: default
    EXPECT_EQ(c.SEFAZ.Ambiente, 2);
    EXPECT_DOUBLE_EQ(c.Opcoes.VERSTRUT, 2513.5);                      // decimal comma
    EXPECT_TRUE(c.Opcoes.ShowMsgManif);                               // not a number: default
    // The expected value is 70000 narrowed to 16 bits, which is 4464.
    EXPECT_EQ(c.Opcoes.ClassiNfe, static_cast<std::int16_t>(70000));  // held in 16 bits
    EXPECT_EQ(c.Certificados.LibSSL, 9);

    ASSERT_EQ(c.Empresas.size(), 2U);
    // The CNPJ holds letters and is kept as text.
    EXPECT_EQ(c.Empresas[1].CNPJ, "12ABC34501DE35");
    EXPECT_EQ(c.Empresas[1].Razao, "Empresa Alfanumérica S/A");
}

TEST_F(ConfigIni, MailboxListEndsAtTheFirstGap) {
    // POP3Host0 starts the list, and the missing POP3Host1 ends it before POP3Host2 is looked at.
    EXPECT_EQ(le("[Entradas]\nPOP3Host0=a\nPOP3Host2=c\n").Entradas.size(), 1U);
    // The unnumbered key counts even when empty, and POP3Host1 follows it.
    EXPECT_EQ(le("[Entradas]\nPOP3Host=\nPOP3Host1=b\n").Entradas.size(), 2U);
    // With neither the unnumbered key nor POP3Host0, POP3Host1 alone yields no mailbox.
    EXPECT_EQ(le("[Entradas]\nPOP3Host1=b\n").Entradas.size(), 0U);
}

TEST_F(ConfigIni, StartSwitchesOverrideProcessarExceptInTheParametersProgram) {
    struct Caso {
        const char* linha;
        const char* arquivo;
        bool esperado;
    };
    // /NAOAUTOMATICO beats /AUTOMATICO in either order; in FiscoraP, or with no switch, the file's
    // value stands.
    for (const Caso& caso :
         {Caso{"FiscoraT /AUTOMATICO", "0", true}, Caso{"FiscoraT /NAOAUTOMATICO", "1", false},
          Caso{"FiscoraT /AUTOMATICO /NAOAUTOMATICO", "0", false},
          Caso{"FiscoraT /naoautomatico /automatico", "1", false},
          Caso{"FiscoraP /AUTOMATICO", "0", false}, Caso{"FiscoraP /NAOAUTOMATICO", "1", true},
          Caso{"FiscoraT", "1", true}}) {
        const Configuracao c = le(std::string("[Processamento]\nProcessar=") + caso.arquivo + "\n",
                                  modosDaLinhaDeComando(caso.linha));
        EXPECT_EQ(c.Processamento.Processar, caso.esperado) << caso.linha;
    }
}

TEST_F(ConfigIni, SaveRewritesOwnSectionsAndKeepsTheOthers) {
    // Read with /NAOAUTOMATICO, so the value in force differs from the one in the file.
    Configuracao c =
        le(arquivoDeDados("legado.ini"), modosDaLinhaDeComando("FiscoraT /NAOAUTOMATICO"));
    arquivo.grava(c);
    const std::string gravado = ini();

    // The unnumbered mailbox is saved as POP3Host0, and entries past a gap or keys the program
    // does not know are dropped from its own sections.
    EXPECT_THAT(gravado, HasSubstr("POP3Host0=pop.antigo.com.br\n"));
    EXPECT_THAT(gravado, HasSubstr("POP3Host1=imap.novo.com.br\n"));
    EXPECT_THAT(gravado, Not(HasSubstr("POP3Host=")));
    EXPECT_THAT(gravado, Not(HasSubstr("POP3Host3")));
    EXPECT_THAT(gravado, Not(HasSubstr("ChaveDesconhecida")));
    EXPECT_THAT(gravado, Not(HasSubstr("Diretorio4")));
    EXPECT_THAT(gravado, HasSubstr("[Processamento]\nDirTemp="));
    EXPECT_THAT(gravado, HasSubstr("Processar=0\n"));  // the value in force is what is saved
    // NProcXMLSP is saved as the last key of [Processamento].
    EXPECT_THAT(gravado, HasSubstr("NProcXMLSP=1\n\n[SEFAZ]"));
    // Decimals are written back with a comma.
    EXPECT_THAT(gravado, HasSubstr("VERSTRUT=2513,5\n"));
    // Kept sections: the per-company keys and the last NSUs stay as they were.
    EXPECT_THAT(gravado, HasSubstr("[Certificados]\nCNPJ_PADRAO=11222333000181\nLibSSL=9\n"
                                   "11222333000181_C=4F3A\n11222333000181_D=31/12/2027\n"));
    EXPECT_THAT(gravado, HasSubstr("[Manifesto]\n11222333000181_UltNSU=000000000000999\n"));
    // The company list is rewritten whole, so an entry beyond a gap goes.
    EXPECT_THAT(gravado, Not(HasSubstr("CNPJ3")));

    // The first NProcXMLSP after [Entradas] is the one in [Processamento], so [Entradas] no longer
    // holds one.
    const size_t entradas = gravado.find("[Entradas]");
    EXPECT_EQ(gravado.find("NProcXMLSP", entradas),
              gravado.find("NProcXMLSP", gravado.find("[Processamento]")));
}

TEST_F(ConfigIni, SaveWritesSectionsAndKeysInTheirFixedOrder) {
    // Starts from defaults, fills one of each list and compares the whole saved text with the
    // sample.
    Configuracao c = arquivo.ler({});
    c.Entradas.push_back({});
    c.Entradas[0].POP3Host = "pop.x";
    c.Saidas.Diretorio = {"/a", "/b"};
    c.Empresas = {{"11222333000181", "Um"}};
    c.Processamento.DirTemp = "/var/tmp/fiscora/";
    arquivo.grava(c);

    // Secrets are random each time: compare them by shape.
    const std::string gravado =
        std::regex_replace(ini(), std::regex("=hex:[0-9a-f]{30}\n"), "=<segredo vazio>\n");
    // An empty secret under the 7-character default key is 15 bytes, so 30 hex digits, and the
    // bytes are new on each save.
    EXPECT_EQ(gravado, arquivoDeDados("gravado.ini"));
}

TEST_F(ConfigIni, SecretsRoundTripAndABadOneNamesItsKey) {
    Configuracao c = arquivo.ler({});
    // Six bytes with CR, LF, NUL and blanks, which only the hex form keeps on one line.
    c.DB.Password = std::string("a\r\n\0b ", 6);
    c.Backup.FTPControl = "controle";
    c.Entradas.push_back({});
    c.Entradas[0].POP3Host = "h";
    c.Entradas[0].POP3Password = " espaço ";
    arquivo.grava(c);
    // No secret appears in the file as plain text.
    EXPECT_THAT(ini(), Not(HasSubstr("controle")));

    const Configuracao lida = arquivo.ler({});
    EXPECT_EQ(lida.DB.Password, c.DB.Password);
    EXPECT_EQ(lida.Backup.FTPControl, "controle");
    EXPECT_EQ(lida.Entradas[0].POP3Password, " espaço ");

    // Another installation's plain encoded bytes still read.
    const std::string legado = codifica("senha", kChavePadrao);
    // The encoding is random, so this guards that these raw bytes hold no line end and fit one INI
    // line.
    ASSERT_EQ(legado.find_first_of("\r\n"), std::string::npos);
    // Without the hex prefix the stored bytes are decoded directly.
    EXPECT_EQ(le("[Proxy]\nPassword=" + legado + "\n").Proxy.Password, "senha");

    try {
        // A secret encoded with another key fails to decode, and the error names the section and
        // the key.
        le("[Saidas]\nSMTPPassword=" + segredoParaIni(codifica("x", "outraCh")) + "\n");
        FAIL() << "a secret written with another key was accepted";
    } catch (const ErroConfiguracao& e) {
        EXPECT_EQ(e.secao(), "Saidas");
        EXPECT_EQ(e.chave(), "SMTPPassword");
    }
}

TEST_F(ConfigIni, AnEmptyStoredSecretReadsEmptyAndIsSavedEncoded) {
    Configuracao c = le("[DB]\nPassword=\n");
    EXPECT_EQ(c.DB.Password, "");
    arquivo.grava(c);
    // An empty stored value reads as empty without an error, and the save writes it encoded, as
    // the fourth line after [DB].
    EXPECT_THAT(ini(), ::testing::ContainsRegex("\\[DB\\]\n(.*\n){3}Password=hex:[0-9a-f]{30}\n"));
}

// A group of this process other than its own, which a non-root process may
// give its files; none when it belongs to one group only.
std::optional<gid_t> outroGrupoDoProcesso() {
    // With 0 and null, getgroups returns the group count, or -1 on error, which max turns into an
    // empty list.
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> grupos(static_cast<std::size_t>(std::max(n, 0)));
    // The second call must fill exactly as many groups as were counted.
    if (n > 0 && ::getgroups(n, grupos.data()) == n) {
        for (const gid_t g : grupos) {
            if (g != ::getegid()) return g;
        }
    }
    return std::nullopt;
}

TEST_F(ConfigIni, ARewriteKeepsTheFilesOwnerGroupAndMode) {
    pasta.escreve("kvoDEdA.ini", "[DB]\nUser=SYSDBA\n");
    const auto caminho = pasta / "kvoDEdA.ini";
    ASSERT_EQ(::chmod(caminho.c_str(), 0640), 0);
    // As root the file belongs to the service user; as anyone else, to
    // another group of ours when there is one.
    uid_t dono = ::geteuid();
    gid_t grupo = ::getegid();
    // Only root may give the file to another user; numeric ids need no matching account.
    if (::geteuid() == 0) {
        dono = 4321;
        grupo = 4322;
    } else if (const auto outro = outroGrupoDoProcesso()) {
        grupo = *outro;
    } else {
        std::cout << "[ INFO     ] not root and in one group only: the owner and group part "
                     "checks that they stay ours\n";
    }
    ASSERT_EQ(::chown(caminho.c_str(), dono, grupo), 0);

    // A read followed by a save rewrites the file.
    arquivo.grava(arquivo.ler({}));

    struct stat depois {};
    ASSERT_EQ(::stat(caminho.c_str(), &depois), 0);
    // Mode, owner and group must all survive the rewrite, along with the key of the untouched
    // section.
    EXPECT_EQ(depois.st_mode & 07777, 0640u);
    EXPECT_EQ(depois.st_uid, dono);
    EXPECT_EQ(depois.st_gid, grupo);
    EXPECT_THAT(ini(), HasSubstr("User=SYSDBA\n"));
}

TEST_F(ConfigIni, ANewFileIsReadableByItsOwnerOnly) {
    // With umask 0 nothing is masked, so the 0600 checked below comes from the writer; the old
    // mask is put back at once.
    const mode_t antes = ::umask(0);
    arquivo.grava(arquivo.ler({}));
    ::umask(antes);
    struct stat depois {};
    ASSERT_EQ(::stat((pasta / "kvoDEdA.ini").c_str(), &depois), 0);
    EXPECT_EQ(depois.st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace fiscora
