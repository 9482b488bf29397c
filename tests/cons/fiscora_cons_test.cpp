// FiscoraCons end to end: the real binary on a temporary installation folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

using teste::PastaTemporaria;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

struct Saida {
    int status = -1;
    std::string out;
    std::string err;
};

std::string aspas(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

class FiscoraCons : public ::testing::Test {
protected:
    PastaTemporaria pasta;
    PastaTemporaria saidas;

    Saida cons(const std::vector<std::string>& args) const {
        std::string linha = aspas(FISCORA_CONS) + " --dir " + aspas(pasta.caminho().string());
        for (const auto& a : args) linha += " " + aspas(a);
        linha += " >" + aspas((saidas / "out").string()) + " 2>" + aspas((saidas / "err").string());
        const int bruto = std::system(linha.c_str());
        Saida s;
        s.status = WIFEXITED(bruto) ? WEXITSTATUS(bruto) : -1;
        s.out = saidas.le("out");
        s.err = saidas.le("err");
        return s;
    }

    std::string valor(const std::string& secao, const std::string& chave) const {
        const Saida s = cons({"settings", "get", secao, chave});
        EXPECT_EQ(s.status, 0) << s.err;
        return s.out.empty() ? s.out : s.out.substr(0, s.out.size() - 1);
    }
};

TEST_F(FiscoraCons, VersionHasFourParts) {
    const Saida s = cons({"version"});
    EXPECT_EQ(s.status, 0);
    EXPECT_THAT(s.out, MatchesRegex("[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+\n"));
}

TEST_F(FiscoraCons, InitLaysOutAFolderAndNeverOverwritesItsSettings) {
    const Saida s = cons({"init"});
    ASSERT_EQ(s.status, 0) << s.err;
    for (const char* p : {"tmp", "nsu", "Report", "NFe/schemas", "CTe/schemas", "MDFe/schemas"}) {
        EXPECT_TRUE(std::filesystem::is_directory(pasta / p)) << p;
    }
    struct stat st {};
    ASSERT_EQ(::stat((pasta / "kvoDEdA.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600U);
    EXPECT_EQ(valor("DB", "Database"), (pasta / "FISCORA.FDB").string());
    EXPECT_EQ(valor("Opcoes", "CORLNFGE"), "Blue");

    pasta.escreve("kvoDEdA.ini", "[DB]\nDatabase=outro:/banco.fdb\n");
    ASSERT_EQ(cons({"init"}).status, 0);
    EXPECT_EQ(pasta.le("kvoDEdA.ini"), "[DB]\nDatabase=outro:/banco.fdb\n");
}

TEST_F(FiscoraCons, SecretsAreStoredEncodedAndReadBackDecoded) {
    ASSERT_EQ(cons({"init"}).status, 0);
    for (const auto& [secao, chave] : std::vector<std::pair<std::string, std::string>>{
             {"DB", "Password"}, {"Certificados", "11222333000181_P"}, {"Proxy", "Password"}}) {
        ASSERT_EQ(cons({"settings", "set", secao, chave, "s3nh@ secreta "}).status, 0);
        EXPECT_EQ(valor(secao, chave), "s3nh@ secreta ") << chave;
    }
    const std::string arquivo = pasta.le("kvoDEdA.ini");
    EXPECT_THAT(arquivo, Not(HasSubstr("s3nh@")));
    EXPECT_THAT(arquivo, HasSubstr("11222333000181_P=hex:"));
    EXPECT_EQ(valor("Certificados", "11222333000181_D"), "01/01/1990");
}

TEST_F(FiscoraCons, SetAcceptsNumberedKeysAndRefusesWhatCannotBeKept) {
    ASSERT_EQ(cons({"init"}).status, 0);
    ASSERT_EQ(cons({"settings", "set", "Entradas", "POP3Host0", "mail.example.com"}).status, 0);
    ASSERT_EQ(cons({"settings", "set", "Entradas", "POP3Port0", "995"}).status, 0);
    ASSERT_EQ(cons({"settings", "set", "Saidas", "Diretorio1", "/srv/xml"}).status, 0);
    ASSERT_EQ(cons({"settings", "set", "Empresas", "CNPJ0", "12ABC34501DE35"}).status, 0);
    EXPECT_EQ(valor("Entradas", "POP3Host0"), "mail.example.com");
    EXPECT_EQ(valor("Entradas", "POP3Port0"), "995");
    EXPECT_EQ(valor("Saidas", "Diretorio1"), "/srv/xml");
    EXPECT_EQ(valor("Empresas", "CNPJ0"), "12ABC34501DE35");

    const Saida tipo = cons({"settings", "set", "SEFAZ", "Timeout", "dez"});
    EXPECT_EQ(tipo.status, 1);
    EXPECT_THAT(tipo.err, HasSubstr("Timeout"));
    EXPECT_EQ(cons({"settings", "set", "DB", "Inventada", "1"}).status, 1);
    EXPECT_EQ(cons({"settings", "set", "Entradas", "POP3Host5", "x"}).status, 1);
    EXPECT_EQ(cons({"settings", "set", "Saidas", "SMTPText", "a\nb"}).status, 1);
    EXPECT_EQ(cons({"settings", "get", "DB", "Inventada"}).status, 1);
}

TEST_F(FiscoraCons, SaveKeepsForeignSectionsAndDropsTheOlderForms) {
    pasta.escreve("kvoDEdA.ini",
                  "[Manifesto]\n11222333000181_UltNSU=000000000000123\n"
                  "[Entradas]\nPOP3Host=pop.antigo\nNProcXMLSP=1\nDesconhecida=x\n");
    ASSERT_EQ(cons({"settings", "save"}).status, 0);
    const std::string arquivo = pasta.le("kvoDEdA.ini");
    EXPECT_THAT(arquivo, HasSubstr("[Manifesto]\n11222333000181_UltNSU=000000000000123\n"));
    EXPECT_THAT(arquivo, HasSubstr("POP3Host0=pop.antigo\n"));
    EXPECT_THAT(arquivo, Not(HasSubstr("POP3Host=")));
    EXPECT_THAT(arquivo, Not(HasSubstr("Desconhecida")));
    EXPECT_EQ(valor("Processamento", "NProcXMLSP"), "1");
}

TEST_F(FiscoraCons, CheckNamesTheLastMissingItem) {
    ASSERT_EQ(cons({"init"}).status, 0);
    const Saida falta = cons({"settings", "check"});
    EXPECT_EQ(falta.status, 1);
    EXPECT_THAT(falta.err, HasSubstr("Arquivo não encontrado: " +
                                     (pasta / "MDFe" / "schemas" / "*.xsd").string() + "\n"));

    teste::preparaInstalacao(pasta, pasta.le("kvoDEdA.ini"));
    const Saida ok = cons({"settings", "check"});
    EXPECT_EQ(ok.status, 0) << ok.err;
}

TEST_F(FiscoraCons, ClearErrorsForWrongCalls) {
    EXPECT_EQ(cons({"inventado"}).status, 2);
    EXPECT_EQ(cons({"settings", "get", "DB"}).status, 2);
    const Saida semArquivo = cons({"settings", "get", "DB", "Database"});
    EXPECT_EQ(semArquivo.status, 1);
    EXPECT_THAT(semArquivo.err, HasSubstr("FiscoraCons init"));
    for (const char* comando :
         {"version", "init", "settings get", "settings set", "settings save", "settings check"}) {
        std::vector<std::string> args;
        for (std::string p; const char c : std::string(comando) + " ") {
            if (c == ' ') {
                args.push_back(p);
                p.clear();
            } else {
                p += c;
            }
        }
        args.emplace_back("--help");
        const Saida ajuda = cons(args);
        EXPECT_EQ(ajuda.status, 0) << comando;
        EXPECT_THAT(ajuda.out, HasSubstr(comando));
    }
}

}  // namespace
}  // namespace fiscora
