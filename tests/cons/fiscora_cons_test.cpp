// FiscoraCons end to end: the real binary on a temporary installation folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/datas.h"
#include "core/prompt_console.h"
#include "core/versao.h"
#include "db/atualiza_estrutura.h"
#include "db/conexao.h"
#include "db/esquema.h"
#include "db/existencia.h"
#include "db/registro_eventos.h"
#include "gerador_documentos.h"
#include "output/empacota.h"
#include "support/executa_cons.h"
#include "support/pasta_temporaria.h"
#include "support/servidor_firebird_teste.h"

namespace fiscora {
namespace {

using teste::aspasShell;

using teste::PastaTemporaria;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

struct Saida {
    int status = -1;
    std::string out;
    std::string err;
};

// Fixture for the tests below: each test gets two temporary folders, one used as the installation
// and one that collects the output of every run, and every run goes through executa.
class FiscoraCons : public ::testing::Test {
protected:
    // Installation folder that cons hands to the program through --dir, so each test starts from a
    // folder of its own.
    PastaTemporaria pasta;
    // Holds the NAME.out and NAME.err files of each run; a run with a name already used truncates
    // that name's files, so runs that overlap in time must use different names.
    PastaTemporaria saidas;

    // Always captures under the name "cons", so each call replaces the previous capture;
    // concurrent runs go through consEm with names of their own.
    Saida cons(const std::vector<std::string>& args) const { return consEm(pasta, args, "cons"); }

    // Runs FiscoraCons on another installation folder; `nome` keeps the
    // captured output of parallel runs apart.
    Saida consEm(const PastaTemporaria& instalacao, const std::vector<std::string>& args,
                 const std::string& nome) const {
        // --dir comes before the subcommand and its arguments, so every call, however short,
        // targets this folder.
        std::vector<std::string> comDir{"--dir", instalacao.caminho().string()};
        comDir.insert(comDir.end(), args.begin(), args.end());
        return executa(FISCORA_CONS, comDir, nome);
    }

    // Runs a FiscoraCons binary (the build's or a copy) with these arguments.
    Saida executa(const std::filesystem::path& programa, const std::vector<std::string>& args,
                  const std::string& nome) const {
        // std::system hands the line to a shell, so each piece is quoted; an argument such as
        // "s3nh@ secreta " must reach the program as one word with its trailing space intact.
        std::string linha = aspasShell(programa.string());
        for (const auto& a : args) linha += " " + aspasShell(a);
        // Output goes to files rather than pipes, and both files are read only after the process
        // has ended, so a large output cannot block the child.
        linha += " >" + aspasShell((saidas / (nome + ".out")).string()) + " 2>" +
                 aspasShell((saidas / (nome + ".err")).string());
        // std::system blocks until the command has finished and returns a wait status, not the
        // exit code itself.
        const int bruto = std::system(linha.c_str());
        Saida s;
        // A run killed by a signal has no exit code and becomes -1; no test expects -1, so a crash
        // fails the assertion.
        s.status = WIFEXITED(bruto) ? WEXITSTATUS(bruto) : -1;
        s.out = saidas.le(nome + ".out");
        s.err = saidas.le(nome + ".err");
        return s;
    }

    // Reads one setting through the program; stdout ends in a newline, so the last character is
    // cut ("Blue\n" gives "Blue"). Empty output is returned as is, so substr never gets size() - 1
    // on an empty string.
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
    // Every working and schema folder that init must create below the installation folder.
    for (const char* p : {"tmp", "nsu", "Report", "NFe/schemas", "CTe/schemas", "MDFe/schemas"}) {
        EXPECT_TRUE(std::filesystem::is_directory(pasta / p)) << p;
    }
    // stat reads the mode; masking with 0777 keeps only the permission bits, which must be read
    // and write for the owner alone.
    struct stat st {};
    ASSERT_EQ(::stat((pasta / "kvoDEdA.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600U);
    // Without earlier settings, init points the database at FISCORA.FDB inside the installation
    // folder.
    EXPECT_EQ(valor("DB", "Database"), (pasta / "FISCORA.FDB").string());
    EXPECT_EQ(valor("Opcoes", "CORLNFGE"), "Blue");

    // Replaces the settings with a one-key file; a second init must leave it byte for byte,
    // without adding its default keys.
    pasta.escreve("kvoDEdA.ini", "[DB]\nDatabase=outro:/banco.fdb\n");
    ASSERT_EQ(cons({"init"}).status, 0);
    EXPECT_EQ(pasta.le("kvoDEdA.ini"), "[DB]\nDatabase=outro:/banco.fdb\n");
}

TEST_F(FiscoraCons, SecretsAreStoredEncodedAndReadBackDecoded) {
    ASSERT_EQ(cons({"init"}).status, 0);
    // One key from each of three sections; the value has a symbol and a trailing space, so the set
    // and get round trip must keep every character.
    for (const auto& [secao, chave] : std::vector<std::pair<std::string, std::string>>{
             {"DB", "Password"}, {"Certificados", "11222333000181_P"}, {"Proxy", "Password"}}) {
        ASSERT_EQ(cons({"settings", "set", secao, chave, "s3nh@ secreta "}).status, 0);
        EXPECT_EQ(valor(secao, chave), "s3nh@ secreta ") << chave;
    }
    // The file on disk must not hold the plain value, and the certificate key is written in its
    // "hex:" form.
    const std::string arquivo = pasta.le("kvoDEdA.ini");
    EXPECT_THAT(arquivo, Not(HasSubstr("s3nh@")));
    EXPECT_THAT(arquivo, HasSubstr("11222333000181_P=hex:"));
    // Only the _P key was set, yet reading the matching _D key gives 01/01/1990.
    EXPECT_EQ(valor("Certificados", "11222333000181_D"), "01/01/1990");
}

TEST_F(FiscoraCons, SetAcceptsNumberedKeysAndRefusesWhatCannotBeKept) {
    ASSERT_EQ(cons({"init"}).status, 0);
    // Numbered keys with index 0 or 1 are accepted in each of these sections and read back
    // unchanged.
    ASSERT_EQ(cons({"settings", "set", "Entradas", "POP3Host0", "mail.example.com"}).status, 0);
    ASSERT_EQ(cons({"settings", "set", "Entradas", "POP3Port0", "995"}).status, 0);
    ASSERT_EQ(cons({"settings", "set", "Saidas", "Diretorio1", "/srv/xml"}).status, 0);
    ASSERT_EQ(cons({"settings", "set", "Empresas", "CNPJ0", "12ABC34501DE35"}).status, 0);
    EXPECT_EQ(valor("Entradas", "POP3Host0"), "mail.example.com");
    EXPECT_EQ(valor("Entradas", "POP3Port0"), "995");
    EXPECT_EQ(valor("Saidas", "Diretorio1"), "/srv/xml");
    EXPECT_EQ(valor("Empresas", "CNPJ0"), "12ABC34501DE35");

    // A non-numeric value for a numeric key is refused with status 1, and the message names the
    // key.
    const Saida tipo = cons({"settings", "set", "SEFAZ", "Timeout", "dez"});
    EXPECT_EQ(tipo.status, 1);
    EXPECT_THAT(tipo.err, HasSubstr("Timeout"));
    // An unknown key, an index the section does not take (5 here) and a value holding a newline
    // are all refused with status 1.
    EXPECT_EQ(cons({"settings", "set", "DB", "Inventada", "1"}).status, 1);
    EXPECT_EQ(cons({"settings", "set", "Entradas", "POP3Host5", "x"}).status, 1);
    EXPECT_EQ(cons({"settings", "set", "Saidas", "SMTPText", "a\nb"}).status, 1);
    // get of an unknown key fails with status 1, like set.
    EXPECT_EQ(cons({"settings", "get", "DB", "Inventada"}).status, 1);
}

TEST_F(FiscoraCons, SaveKeepsForeignSectionsAndDropsTheOlderForms) {
    // Runs save on a file written by hand, without init: a section the program does not define, an
    // unnumbered key, a key in a section other than the one it is read from, and an unknown key.
    pasta.escreve("kvoDEdA.ini",
                  "[Manifesto]\n11222333000181_UltNSU=000000000000123\n"
                  "[Entradas]\nPOP3Host=pop.antigo\nNProcXMLSP=1\nDesconhecida=x\n");
    ASSERT_EQ(cons({"settings", "save"}).status, 0);
    const std::string arquivo = pasta.le("kvoDEdA.ini");
    // The foreign section is kept word for word, the unnumbered POP3Host becomes POP3Host0, the
    // unknown key is dropped, and NProcXMLSP written under Entradas is read under Processamento.
    EXPECT_THAT(arquivo, HasSubstr("[Manifesto]\n11222333000181_UltNSU=000000000000123\n"));
    EXPECT_THAT(arquivo, HasSubstr("POP3Host0=pop.antigo\n"));
    EXPECT_THAT(arquivo, Not(HasSubstr("POP3Host=")));
    EXPECT_THAT(arquivo, Not(HasSubstr("Desconhecida")));
    EXPECT_EQ(valor("Processamento", "NProcXMLSP"), "1");
}

// The .xsd files below a folder, by their path relative to it, with their bytes.
std::map<std::string, std::string> arquivosXsd(const std::filesystem::path& pasta) {
    std::map<std::string, std::string> arquivos;
    if (!std::filesystem::is_directory(pasta)) return arquivos;
    for (const auto& e : std::filesystem::recursive_directory_iterator(pasta)) {
        if (e.path().extension() != ".xsd") continue;
        // Binary mode keeps the bytes exactly as stored, so the comparison is byte for byte.
        std::ifstream in(e.path(), std::ios::binary);
        arquivos[std::filesystem::relative(e.path(), pasta).string()] = {
            std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return arquivos;
}

// The three document families; each has its own FAMILY/schemas folder both in the reference copy
// and in an installation.
constexpr const char* kFamilias[] = {"NFe", "CTe", "MDFe"};

TEST_F(FiscoraCons, InitCopiesTheSchemasThatCameWithTheProgram) {
    const Saida s = cons({"init"});
    ASSERT_EQ(s.status, 0) << s.err;
    for (const char* familia : kFamilias) {
        // Reference schemas at FISCORA_SCHEMAS_OFICIAIS; the installed tree must equal them file
        // for file.
        const auto oficiais =
            arquivosXsd(std::filesystem::path(FISCORA_SCHEMAS_OFICIAIS) / familia);
        ASSERT_FALSE(oficiais.empty()) << familia;
        EXPECT_EQ(arquivosXsd(pasta / familia / "schemas"), oficiais) << familia;
        // The message gives the number of files per family, e.g. 40 .xsd files for NFe give "40
        // schemas de NFe copiados.\n".
        EXPECT_THAT(s.out, HasSubstr(std::to_string(oficiais.size()) + " schemas de " + familia +
                                     " copiados.\n"));
    }
    // Spot check of one nested file, so that subfolders such as v3.00 are copied with their
    // structure.
    EXPECT_TRUE(std::filesystem::exists(pasta / "CTe" / "schemas" / "v3.00" / "cte_v3.00.xsd"));

    // With the programs beside them, the folder passes the start-up files check.
    for (const char* programa : {"FiscoraP", "FiscoraTA", "FiscoraT", "FiscoraCons"}) {
        // Empty files under the program names are enough for check to pass, together with the
        // schemas init copied.
        pasta.escreve(programa, "");
    }
    const Saida check = cons({"settings", "check"});
    EXPECT_EQ(check.status, 0) << check.err;
}

// The binary is copied to a folder that also holds the schema trees, as an installation does; run
// there without --dir, init finds the schemas already in place.
TEST_F(FiscoraCons, InitInTheProgramsOwnFolderFindsItsSchemasInstalledThere) {
    // The layout of an installation: the program with its schema folders.
    PastaTemporaria instalada;
    std::filesystem::copy_file(FISCORA_CONS, instalada / "FiscoraCons");
    for (const char* familia : kFamilias) {
        std::filesystem::create_directories(instalada / familia);
        std::filesystem::copy(std::filesystem::path(FISCORA_SCHEMAS_OFICIAIS) / familia,
                              instalada / familia / "schemas",
                              std::filesystem::copy_options::recursive);
    }
    // executa instead of consEm: no --dir is given, so the program works in the folder it was
    // started from.
    const Saida s = executa(instalada / "FiscoraCons", {"init"}, "instalada");
    ASSERT_EQ(s.status, 0) << s.out << s.err;
    for (const char* familia : kFamilias) {
        const auto oficiais =
            arquivosXsd(std::filesystem::path(FISCORA_SCHEMAS_OFICIAIS) / familia);
        EXPECT_EQ(arquivosXsd(instalada / familia / "schemas"), oficiais) << familia;
        // Here the message reports the schemas as already in the folder instead of copying them.
        EXPECT_THAT(s.out, HasSubstr(std::to_string(oficiais.size()) + " schemas de " + familia +
                                     " já estão na pasta.\n"));
    }
    // The database file is created in that same folder.
    EXPECT_TRUE(std::filesystem::exists(instalada / "FISCORA.FDB"));
}

TEST_F(FiscoraCons, InitWithoutTheProgramsSchemasSaysSoAndFails) {
    PastaTemporaria sozinho;
    // The binary alone, with no schema folders next to it, while --dir points at this test's
    // installation folder.
    std::filesystem::copy_file(FISCORA_CONS, sozinho / "FiscoraCons");
    const Saida s =
        executa(sozinho / "FiscoraCons", {"--dir", pasta.caminho().string(), "init"}, "sozinho");
    EXPECT_EQ(s.status, 1);
    // The error names the path beside the binary where the NFe schemas were looked for.
    EXPECT_THAT(s.err, HasSubstr("Os schemas de NFe que acompanham o programa não estão em " +
                                 (sozinho / "NFe" / "schemas").string()));
    // The rest of the folder is laid out all the same.
    EXPECT_TRUE(std::filesystem::exists(pasta / "kvoDEdA.ini"));
    // Although the run ends with status 1, the settings file and the database are still created.
    EXPECT_TRUE(std::filesystem::exists(pasta / "FISCORA.FDB"));
}

TEST_F(FiscoraCons, CheckNamesTheLastMissingItem) {
    ASSERT_EQ(cons({"init"}).status, 0);
    // Removing one family's schemas must make check fail and name that folder with the *.xsd
    // pattern.
    std::filesystem::remove_all(pasta / "MDFe" / "schemas");
    const Saida falta = cons({"settings", "check"});
    EXPECT_EQ(falta.status, 1);
    EXPECT_THAT(falta.err, HasSubstr("Arquivo não encontrado: " +
                                     (pasta / "MDFe" / "schemas" / "*.xsd").string() + "\n"));

    // After teste::preparaInstalacao is given the folder and its current settings, check passes
    // again.
    teste::preparaInstalacao(pasta, pasta.le("kvoDEdA.ini"));
    const Saida ok = cons({"settings", "check"});
    EXPECT_EQ(ok.status, 0) << ok.err;
}

TEST_F(FiscoraCons, InitCreatesTheEmbeddedDatabaseAtTheCurrentSchema) {
    const Saida init = cons({"init"});
    ASSERT_EQ(init.status, 0) << init.err;
    // init reports where it created the embedded database.
    EXPECT_THAT(init.out,
                HasSubstr("Banco de dados criado em " + (pasta / "FISCORA.FDB").string()));

    const Saida info = cons({"db", "info"});
    ASSERT_EQ(info.status, 0) << info.err;
    // The expected schema version is built with the same functions the program uses, so the test
    // follows version changes without edits.
    const std::string versao = std::to_string(numeroDaVersao(versaoExe(false)));
    EXPECT_THAT(info.out, HasSubstr("Banco: Firebird (embutido)\n"));
    EXPECT_THAT(info.out, HasSubstr("Versão do esquema: " + versao + " "));
    // Two leading spaces and the column padding follow the table layout of db info exactly; a new
    // database has no rows in snfetne.
    EXPECT_THAT(info.out, HasSubstr("  snfetne   0\n"));

    const Saida upgrade = cons({"db", "upgrade"});
    EXPECT_EQ(upgrade.status, 0) << upgrade.err;
    // Right after init the schema is current, so upgrade has nothing to do and still exits with 0.
    EXPECT_THAT(upgrade.out, HasSubstr("nada a fazer"));
}

TEST_F(FiscoraCons, InitGivesANewDatabaseTheWholeSchemaWhenTheSettingsRecordThisVersion) {
    // After the first init the settings record this version; removing only the database file must
    // not make a second init trust that record.
    ASSERT_EQ(cons({"init"}).status, 0);
    // The settings now record this program's version; the file they name goes.
    std::filesystem::remove(pasta / "FISCORA.FDB");

    const Saida init = cons({"init"});
    ASSERT_EQ(init.status, 0) << init.err;
    // The second init keeps the existing settings file but still creates the database.
    EXPECT_THAT(init.out, HasSubstr("já existe e foi mantido"));
    EXPECT_THAT(init.out,
                HasSubstr("Banco de dados criado em " + (pasta / "FISCORA.FDB").string()));
    {
        // The block scope closes this connection before db info runs; the embedded SYSDBA
        // connection uses an empty password here.
        auto conexao =
            Conexao::abre(configuraConexao(0, (pasta / "FISCORA.FDB").string(), "SYSDBA", ""));
        // Every table of tabelasEsquema and every column of camposAdicionados must exist, i.e. the
        // full schema and not only the tables of the first version.
        for (const Tabela& t : tabelasEsquema()) {
            EXPECT_TRUE(existeTabela(*conexao, t.nome)) << t.nome;
        }
        for (const auto& campo : camposAdicionados()) {
            EXPECT_TRUE(existeColuna(*conexao, campo.tabela, campo.coluna)) << campo.coluna;
        }
    }
    const Saida info = cons({"db", "info"});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_THAT(info.out, HasSubstr("  snfetne   0\n"));
}

TEST_F(FiscoraCons, AMissingDatabaseIsAnErrorAndIsNotCreated) {
    // Settings point at a file that does not exist; db info must fail with status 1 and must not
    // create the file.
    pasta.escreve("kvoDEdA.ini", "[DB]\nDatabase=" + (pasta / "sumiu.fdb").string() + "\n");
    const Saida s = cons({"db", "info"});
    EXPECT_EQ(s.status, 1);
    EXPECT_THAT(s.err, HasSubstr("Erro na conexão com o banco de dados."));
    EXPECT_FALSE(std::filesystem::exists(pasta / "sumiu.fdb"));
}

TEST_F(FiscoraCons, LogListAndPurge) {
    ASSERT_EQ(cons({"init"}).status, 0);
    {
        auto conexao =
            Conexao::abre(configuraConexao(0, (pasta / "FISCORA.FDB").string(), "SYSDBA", ""));
        // The prompt sends both of its streams to stderr, so nothing it prints mixes with the
        // program captures.
        PromptConsole prompt(std::cerr, std::cerr);
        bool gerou = false;
        // Two entries written straight through gravaLog, differing in type, document kind and
        // message.
        EntradaLog importado;
        importado.tipoLog = "A";
        importado.tipoDocumento = "Entrada";
        importado.mensagem = "Arquivo importado";
        importado.entidade = "Fornecedor";
        EntradaLog exclusao;
        exclusao.tipoLog = "E";
        exclusao.tipoDocumento = "Saida";
        exclusao.mensagem = "Exclusão de nota pelo usuário";
        ASSERT_TRUE(gravaLog(*conexao, prompt, importado, gerou));
        ASSERT_TRUE(gravaLog(*conexao, prompt, exclusao, gerou));
    }
    // Today's date in the program's own date text, used as both ends of the listed range.
    const std::string hojeTexto = formataData(hoje());
    const Saida lista = cons({"log", "list", "--from", hojeTexto, "--to", hojeTexto});
    ASSERT_EQ(lista.status, 0) << lista.err;
    EXPECT_THAT(lista.out, HasSubstr(hojeTexto + "\t"));
    // The list is tab-separated; this run of columns comes from the imported entry, the only one
    // with an entity.
    EXPECT_THAT(lista.out, HasSubstr("\tA\tE\tFornecedor\t0\t"));
    EXPECT_THAT(lista.out, HasSubstr("Arquivo importado"));

    // Purging is off in fresh settings, so purge only says so.
    EXPECT_THAT(cons({"log", "purge"}).out, HasSubstr("desligada"));
    // With purging on and zero days kept, purge removes one of the two entries: the import message
    // goes while the deletion entry stays.
    ASSERT_EQ(cons({"settings", "set", "Opcoes", "DelLogs", "1"}).status, 0);
    ASSERT_EQ(cons({"settings", "set", "Opcoes", "DiasDelLog", "0"}).status, 0);
    const Saida purga = cons({"log", "purge"});
    EXPECT_EQ(purga.status, 0) << purga.err;
    EXPECT_THAT(purga.out, HasSubstr("1 registro(s)"));
    const Saida depois = cons({"log", "list", "--from", hojeTexto, "--to", hojeTexto});
    EXPECT_THAT(depois.out, Not(HasSubstr("Arquivo importado")));
    EXPECT_THAT(depois.out, HasSubstr("Exclusão de nota pelo usuário"));

    // This --from value counts as a wrong call, status 2, rather than a failed run with status 1.
    EXPECT_EQ(cons({"log", "list", "--from", "2026-12-01", "--to", hojeTexto}).status, 2);
}

// Two programs of two workstations upgrade one server database at the same
// moment; both must succeed and the schema must end complete.
TEST_F(FiscoraCons, TwoUpgradesOfOneServerDatabaseAtOnce) {
    const auto servidor = teste::servidorFirebird();
    // The test needs a Firebird server from teste::servidorFirebird and is skipped without one.
    if (!servidor) GTEST_SKIP() << "no Firebird server (FISCORA_FB_SERVER)";
    const std::string& senha = servidor->senha;
    const std::string arquivo = (pasta / "compartilhado.fdb").string();
    // The shared database file is created before either workstation connects.
    Conexao::criaBancoFirebird(arquivo, "SYSDBA", senha);

    PastaTemporaria outra;
    // The two workstations reach the same file through two connection strings, the second with an
    // explicit port 3050.
    const std::vector<std::pair<const PastaTemporaria*, std::string>> estacoes = {
        {&pasta, servidor->host + ":" + arquivo}, {&outra, servidor->host + "/3050:" + arquivo}};
    for (const auto& [estacao, database] : estacoes) {
        // Each workstation gets its own settings; the password goes through settings set, so it is
        // stored the way the program stores secrets.
        teste::preparaInstalacao(*estacao, "[DB]\nDatabase=" + database + "\nUser=SYSDBA\n");
        ASSERT_EQ(consEm(*estacao, {"settings", "set", "DB", "Password", senha}, "senha").status,
                  0);
    }
    Saida a;
    Saida b;
    // The threads only launch and wait on processes; the capture names "a" and "b" keep their
    // outputs apart.
    std::thread primeira([&] { a = consEm(pasta, {"db", "upgrade"}, "a"); });
    std::thread segunda([&] { b = consEm(outra, {"db", "upgrade"}, "b"); });
    primeira.join();
    segunda.join();
    EXPECT_EQ(a.status, 0) << a.out << a.err;
    EXPECT_EQ(b.status, 0) << b.out << b.err;

    // A fresh connection after both runs checks that every table and column exists despite the two
    // upgrades racing.
    auto conexao =
        Conexao::abre(configuraConexao(0, servidor->host + ":" + arquivo, "SYSDBA", senha));
    for (const Tabela& t : tabelasEsquema()) EXPECT_TRUE(existeTabela(*conexao, t.nome)) << t.nome;
    for (const auto& campo : camposAdicionados()) {
        EXPECT_TRUE(existeColuna(*conexao, campo.tabela, campo.coluna)) << campo.coluna;
    }
}

// The programs of one machine open the embedded file at the same time: the
// desktop keeps it open (here this test's own connection) while two folder
// runs file into it and a third program reads it.
TEST_F(FiscoraCons, SeveralProgramsShareTheEmbeddedDatabaseFile) {
    ASSERT_EQ(cons({"init"}).status, 0);
    const std::string empresa = "11222333000181";
    ASSERT_EQ(cons({"settings", "set", "Empresas", "CNPJ0", empresa}).status, 0);
    // Generator seeded with 11; kPorPasta notes go to each of two input folders, 60 in all.
    gerador::GeradorDocumentos gerador(11);
    constexpr int kPorPasta = 30;
    for (const char* pastaEntrada : {"entrada-a", "entrada-b"}) {
        for (int i = 0; i < kPorPasta; ++i) {
            gerador::OpcoesNFe opcoes;
            opcoes.destinatario = empresa;
            const auto nfe = gerador.geraNFe(opcoes);
            pasta.escreve(std::filesystem::path(pastaEntrada) / (nfe.chave + "-procNFe.xml"),
                          nfe.xml);
        }
    }
    // This connection stays open through all three runs, in place of the desktop program, and
    // counts the rows at the end.
    auto aberta =
        Conexao::abre(configuraConexao(0, (pasta / "FISCORA.FDB").string(), "SYSDBA", ""));
    ASSERT_EQ(aberta->inteiro("SELECT COUNT(*) FROM snfetne"), 0);

    Saida a;
    Saida b;
    Saida info;
    std::thread primeira([&] {
        a = consEm(pasta, {"process", (pasta / "entrada-a").string()}, "a");
    });
    std::thread segunda([&] {
        b = consEm(pasta, {"process", (pasta / "entrada-b").string()}, "b");
    });
    // The third process only reads the database while the other two are filing into it.
    std::thread leitor([&] { info = consEm(pasta, {"db", "info"}, "info"); });
    primeira.join();
    segunda.join();
    leitor.join();
    for (const Saida* s : {&a, &b}) {
        EXPECT_EQ(s->status, 0) << s->out << s->err;
        EXPECT_THAT(s->out, HasSubstr(std::to_string(kPorPasta) + " processado(s)"));
    }
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_THAT(info.out, HasSubstr("Banco: Firebird (embutido)"));
    // Counted through the connection open since before the runs: every note from both folders must
    // be there, 2 * 30 = 60.
    EXPECT_EQ(aberta->inteiro("SELECT COUNT(*) FROM snfetne"), 2 * kPorPasta);
}

TEST_F(FiscoraCons, ProcessFilesGeneratedDocumentsAndImportOffersOne) {
    ASSERT_EQ(cons({"init"}).status, 0);
    const std::string empresa = "11222333000181";
    ASSERT_EQ(cons({"settings", "set", "Empresas", "CNPJ0", empresa}).status, 0);
    gerador::GeradorDocumentos gerador(7);
    std::vector<std::string> chaves;
    for (int i = 0; i < 3; ++i) {
        gerador::OpcoesNFe opcoes;
        // Four items per note; the three notes are addressed to the configured company.
        opcoes.itens = 4;
        opcoes.destinatario = empresa;
        const auto nfe = gerador.geraNFe(opcoes);
        chaves.push_back(nfe.chave);
        pasta.escreve(std::filesystem::path("entrada") / (nfe.chave + "-procNFe.xml"), nfe.xml);
    }
    // Well-formed XML that is not a fiscal document, so processing reports it as IGNORADO.
    pasta.escreve("entrada/leia-me.xml", "<nada/>");
    // Hostile files are refused without harm and the run goes on.
    pasta.escreve(
        "entrada/bomba.xml",
        "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<nfeProc>&c;</nfeProc>");
    // An entity that points at a system file; neither this nor the nested entities above may be
    // expanded or stop the run.
    pasta.escreve("entrada/segredo.xml",
                  "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY s SYSTEM \"file:///etc/passwd\">]>"
                  "<NFe>&s;</NFe>");

    const Saida run = cons({"process", (pasta / "entrada").string()});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("PROCESSADO   - NF-e         : [ "));
    EXPECT_THAT(run.out, HasSubstr("IGNORADO     - Arquivo      : [ "));
    // 6 files: the 3 notes are filed, while leia-me.xml and the two files with entity declarations
    // count as not recognised.
    EXPECT_THAT(
        run.out,
        HasSubstr("6 arquivo(s): 3 processado(s), 0 já existente(s), 3 não reconhecido(s)"));
    const std::string hojeTexto = formataData(hoje());
    const Saida log = cons({"log", "list", "--from", hojeTexto, "--to", hojeTexto});
    // The refused files are named in the log, and the text of the referenced system file never
    // appears there.
    EXPECT_THAT(log.out, HasSubstr("bomba.xml"));
    EXPECT_THAT(log.out, HasSubstr("segredo.xml"));
    EXPECT_THAT(log.out, Not(HasSubstr("root:")));
    EXPECT_THAT(cons({"db", "info"}).out, HasSubstr("  snfetne   3\n"));

    // Importing a note already filed reports JA EXISTENTE and still exits with 0.
    const Saida denovo =
        cons({"import", (pasta / "entrada" / (chaves[0] + "-procNFe.xml")).string()});
    EXPECT_EQ(denovo.status, 0) << denovo.out << denovo.err;
    EXPECT_THAT(denovo.out, HasSubstr("JA EXISTENTE - "));
    // Unlike process, import of a file it cannot recognise ends with status 1.
    const Saida estranho = cons({"import", (pasta / "entrada" / "leia-me.xml").string()});
    EXPECT_EQ(estranho.status, 1);
    EXPECT_THAT(estranho.out, HasSubstr("IGNORADO"));
}

// The name of a party group ("emit", "dest") of a document.
std::string comNome(std::string xml, const std::string& grupo, const std::string& nome) {
    const auto inicio = xml.find("<" + grupo + ">");
    const auto abre = xml.find("<xNome>", inicio);
    const auto fecha = xml.find("</xNome>", abre);
    if (inicio == std::string::npos || abre == std::string::npos || fecha == std::string::npos) {
        return xml;
    }
    // abre + 7 skips the 7 characters of "<xNome>"; e.g. with "<xNome>ABC</xNome>" at abre = 0,
    // fecha = 10 and the 3 characters of ABC are replaced.
    return xml.replace(abre + 7, fecha - abre - 7, nome);
}

// NF-e with their CC-e and, for every second one, their cancellation, under
// SEFAZ's own names (an event sorts before its note). `prefixo` gives each
// note's group of files a leading name of its own. The notes come from one
// supplier, as a folder of incoming notes usually does: its entity row is
// written once and no later note waits for it.
struct LoteGerado {
    int notas = 0, cartas = 0, cancelamentos = 0, conhecimentos = 0;
};

LoteGerado geraLote(const std::filesystem::path& pasta, int notas, int conhecimentos,
                    const std::string& destinatario,
                    const std::function<std::string(int grupo)>& prefixo) {
    // Seeded with 11 on each call, so two calls with the same counts make the documents both
    // folders must hold.
    gerador::GeradorDocumentos gerador(11);
    LoteGerado lote;
    std::vector<std::string> chaves;
    // The prefix depends only on the group number, so a note and its events share the same leading
    // name.
    auto grava = [&](int grupo, const std::string& nome, const std::string& xml) {
        std::filesystem::create_directories(pasta);
        std::ofstream(pasta / (prefixo(grupo) + nome), std::ios::binary) << xml;
    };
    for (int i = 0; i < notas; ++i) {
        gerador::OpcoesNFe opcoes;
        opcoes.itens = 2;
        // A fixed sender number and fixed party names make every note come from one supplier.
        opcoes.cnpjEmitente = "44555666000199";
        opcoes.destinatario = destinatario;
        const auto nfe = gerador.geraNFe(opcoes);
        grava(i, nfe.chave + "-procNFe.xml",
              comNome(comNome(nfe.xml, "emit", "FORNECEDOR FIXO LTDA"), "dest",
                      "EMPRESA DEMONSTRACAO LTDA"));
        gerador::OpcoesEvento evento;
        evento.chaveNFe = nfe.chave;
        evento.protocoloNFe = nfe.protocolo;
        // Every note gets a CC-e event file (110110 in its name).
        grava(i, nfe.chave + "-110110-procEventoNFe.xml", gerador.geraCartaCorrecao(evento).xml);
        ++lote.cartas;
        // Only odd notes are cancelled: with 6 notes, notes 1, 3 and 5, so 3 cancellations.
        if (i % 2 == 1) {
            grava(i, nfe.chave + "-110111-procEventoNFe.xml", gerador.geraCancelamento(evento).xml);
            ++lote.cancelamentos;
        }
        chaves.push_back(nfe.chave);
        ++lote.notas;
    }
    for (int i = 0; i < conhecimentos; ++i) {
        gerador::OpcoesCTe opcoes;
        // CT-e i refers to note i modulo the note count; with 6 notes and 2 CT-e, notes 0 and 1.
        opcoes.chavesNFe = {chaves[static_cast<std::size_t>(i) % chaves.size()]};
        const auto cte = gerador.geraCTe(opcoes);
        // Group numbers continue after the notes, so a CT-e never shares a prefix with a note's
        // files.
        grava(notas + i, cte.chave + "-procCTe.xml", cte.xml);
        ++lote.conhecimentos;
    }
    return lote;
}

TEST_F(FiscoraCons, ProcessFilesEventsBeforeTheirNotesInOneRunBeforeMovingAnything) {
    ASSERT_EQ(cons({"init"}).status, 0);
    const std::string empresa = "11222333000181";
    ASSERT_EQ(cons({"settings", "set", "Empresas", "CNPJ0", empresa}).status, 0);
    // With DirMove set, filed documents are moved out of the input folder.
    ASSERT_EQ(
        cons({"settings", "set", "Processamento", "DirMove", (pasta / "movidos").string()}).status,
        0);
    // An empty prefix leaves SEFAZ's own names, so each event file sorts before its note's file.
    const LoteGerado lote =
        geraLote(pasta / "entrada", 6, 2, empresa, [](int) { return std::string(); });
    // With 6 notes and 2 CT-e: 6 notes, 6 CC-e, 3 cancellations and 2 CT-e, 17 files.
    const int arquivos = lote.notas + lote.cartas + lote.cancelamentos + lote.conhecimentos;

    const Saida run = cons({"process", (pasta / "entrada").string()});

    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_THAT(run.out,
                HasSubstr(std::to_string(arquivos) + " arquivo(s): " + std::to_string(arquivos) +
                          " processado(s), 0 já existente(s), 0 não reconhecido(s), "
                          "0 com erro."));
    EXPECT_THAT(run.out, Not(HasSubstr("IGNORADO")));
    // The input folder ends empty, so every file, events included, was filed and then moved.
    EXPECT_TRUE(std::filesystem::is_empty(pasta / "entrada"));
    auto conexao =
        Conexao::abre(configuraConexao(0, (pasta / "FISCORA.FDB").string(), "SYSDBA", ""));
    // Each CC-e reached its note's row and each cancellation its note's st_nfe, although the event
    // came before the note.
    EXPECT_EQ(conexao->inteiro("SELECT COUNT(*) FROM snfetnef WHERE df_xmlcce IS NOT NULL"),
              lote.cartas);
    EXPECT_EQ(conexao->inteiro("SELECT COUNT(*) FROM snfetne WHERE st_nfe = 101"),
              lote.cancelamentos);
}

// Several workstations on one server database: two programs run the folder
// at the same moment, over one folder and over two folders holding the same
// documents in opposite name order. Each document must be filed once, and
// every one of them must be filed.
TEST_F(FiscoraCons, TwoWorkstationsFileEveryDocumentOnceWhateverTheirOrder) {
    const auto servidor = teste::servidorFirebird();
    if (!servidor) GTEST_SKIP() << "no Firebird server (FISCORA_FB_SERVER)";
    const std::string& senha = servidor->senha;
    const std::string empresa = "11222333000181";
    // 120 notes and 10 CT-e make 130 file groups per folder.
    constexpr int kNotas = 120;
    constexpr int kConhecimentos = 10;
    const int grupos = kNotas + kConhecimentos;

    struct Caso {
        const char* nome;
        std::function<std::string(int)> ida, volta;
        bool mesmaPasta;
    };
    // Zero-pads to four digits and adds a dash: 7 gives "0007-", 130 gives "0130-"; a number of
    // more than four digits is left unpadded.
    auto posicao = [](int n) {
        std::string texto = std::to_string(n);
        return std::string(4 - std::min<std::size_t>(4, texto.size()), '0') + texto + "-";
    };
    // First case: both programs share one folder, so no second lot and no volta. Second case:
    // group g is named posicao(g) in A's folder and posicao(130 - g) in B's, so group 0 is first
    // in A ("0000-") and last in B ("0130-").
    const Caso casos[] = {
        {"mesma pasta", [](int) { return std::string(); }, nullptr, true},
        {"ordens opostas", posicao, [&](int grupo) { return posicao(grupos - grupo); }, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        PastaTemporaria estacaoA;
        PastaTemporaria estacaoB;
        // A new database file per case, kept in workstation A's folder.
        const std::string arquivo = (estacaoA / "compartilhado.fdb").string();
        Conexao::criaBancoFirebird(arquivo, "SYSDBA", senha);
        const std::string database = servidor->host + ":" + arquivo;
        for (const PastaTemporaria* estacao : {&estacaoA, &estacaoB}) {
            teste::preparaInstalacao(*estacao, "[DB]\nDatabase=" + database + "\nUser=SYSDBA\n");
            ASSERT_EQ(consEm(*estacao, {"settings", "set", "DB", "Password", senha}, "s").status,
                      0);
            ASSERT_EQ(
                consEm(*estacao, {"settings", "set", "Empresas", "CNPJ0", empresa}, "s").status, 0);
        }
        // Neither program spends its first seconds on the schema.
        ASSERT_EQ(consEm(estacaoA, {"db", "upgrade"}, "upgrade").status, 0);
        ASSERT_EQ(consEm(estacaoB, {"db", "upgrade"}, "upgrade").status, 0);

        const auto pastaA = estacaoA / "entrada";
        // In the shared-folder case both programs are given the same folder.
        const auto pastaB = caso.mesmaPasta ? pastaA : estacaoB / "entrada";
        const LoteGerado lote = geraLote(pastaA, kNotas, kConhecimentos, empresa, caso.ida);
        if (!caso.mesmaPasta) geraLote(pastaB, kNotas, kConhecimentos, empresa, caso.volta);

        Saida a;
        Saida b;
        std::thread primeira([&] { a = consEm(estacaoA, {"process", pastaA.string()}, "a"); });
        std::thread segunda([&] { b = consEm(estacaoB, {"process", pastaB.string()}, "b"); });
        primeira.join();
        segunda.join();
        EXPECT_EQ(a.status, 0) << a.out << a.err;
        EXPECT_EQ(b.status, 0) << b.out << b.err;

        auto conexao = Conexao::abre(configuraConexao(0, database, "SYSDBA", senha));
        // In none of these tables may a key appear more than once.
        for (const char* tabela : {"snfetne", "snfetns", "snfetct"}) {
            SCOPED_TRACE(tabela);
            EXPECT_EQ(conexao->inteiro(std::string("SELECT COUNT(*) FROM (SELECT nr_chave FROM ") +
                                       tabela + " GROUP BY nr_chave HAVING COUNT(*) > 1) r"),
                      0);
        }
        EXPECT_EQ(conexao->inteiro("SELECT COUNT(*) FROM snfetne"), lote.notas);
        // One snfetnef row per note, and two snfetnei rows per note since geraLote writes two
        // items each.
        EXPECT_EQ(conexao->inteiro("SELECT COUNT(*) FROM snfetnef"), lote.notas);
        EXPECT_EQ(conexao->inteiro("SELECT COUNT(*) FROM snfetnei"), 2 * lote.notas);
        EXPECT_EQ(conexao->inteiro("SELECT COUNT(*) FROM snfetct"), lote.conhecimentos);
        EXPECT_EQ(conexao->inteiro("SELECT COUNT(*) FROM snfetnef WHERE df_xmlcce IS NOT NULL"),
                  lote.cartas);
        EXPECT_EQ(conexao->inteiro("SELECT COUNT(*) FROM snfetne WHERE st_nfe = 101"),
                  lote.cancelamentos);
    }
}

TEST_F(FiscoraCons, ClearErrorsForWrongCalls) {
    // An unknown command and a call with too few arguments are wrong calls, status 2.
    EXPECT_EQ(cons({"inventado"}).status, 2);
    EXPECT_EQ(cons({"settings", "get", "DB"}).status, 2);
    // A valid call without a settings file fails with status 1 and points the user to init.
    const Saida semArquivo = cons({"settings", "get", "DB", "Database"});
    EXPECT_EQ(semArquivo.status, 1);
    EXPECT_THAT(semArquivo.err, HasSubstr("FiscoraCons init"));
    for (const char* comando :
         {"version", "init", "settings get", "settings set", "settings save", "settings check",
          "db upgrade", "db info", "log list", "log purge", "process", "import"}) {
        std::vector<std::string> args;
        // Splits the command on spaces; the appended space pushes the last word too, so "settings
        // get" gives {"settings", "get"}.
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
        // The help of each command, with status 0, includes the command's own words.
        EXPECT_THAT(ajuda.out, HasSubstr(comando));
    }
}

TEST_F(FiscoraCons, DanfeDrawsAnyNFeFileWithoutADatabaseAndRefusesOtherFiles) {
    gerador::GeradorDocumentos gerador(3);
    // No init and no database: drawing from an XML file needs only the file.
    const auto nota = pasta.escreve("nota.xml", gerador.geraNFe().xml);
    const auto pdf = pasta / "nota.pdf";
    const Saida certo = cons({"danfe", "--xml", nota.string(), "--saida", pdf.string()});
    EXPECT_EQ(certo.status, 0) << certo.err;
    // A PDF file starts with "%PDF-".
    EXPECT_EQ(pasta.le("nota.pdf").substr(0, 5), "%PDF-");

    const auto outro = pasta.escreve("outro.xml", "<?xml version=\"1.0\"?><qualquer/>");
    const Saida errado =
        cons({"danfe", "--xml", outro.string(), "--saida", (pasta / "outro.pdf").string()});
    // A file that is not an NF-e gives status 1 and leaves no PDF behind.
    EXPECT_EQ(errado.status, 1);
    EXPECT_THAT(errado.err, HasSubstr("não é uma NF-e"));
    EXPECT_FALSE(std::filesystem::exists(pasta / "outro.pdf"));

    // Without --saida the call is wrong, status 2.
    EXPECT_EQ(cons({"danfe", "--xml", nota.string()}).status, 2);
}

TEST_F(FiscoraCons, DanfeOfStoredNotesIsDrawnFromTheirXmlOrHandedOutAsStored) {
    ASSERT_EQ(cons({"init"}).status, 0);
    const std::string empresa = "11222333000181";
    ASSERT_EQ(cons({"settings", "set", "Empresas", "CNPJ0", empresa}).status, 0);
    gerador::GeradorDocumentos gerador(21);
    gerador::OpcoesNFe opcoes;
    opcoes.destinatario = empresa;
    const auto desenhada = gerador.geraNFe(opcoes);
    const auto guardada = gerador.geraNFe(opcoes);
    for (const auto& nfe : {desenhada, guardada})
        pasta.escreve("entrada/" + nfe.chave + "-procNFe.xml", nfe.xml);
    ASSERT_EQ(cons({"process", (pasta / "entrada").string()}).status, 0);
    {
        auto conexao =
            Conexao::abre(configuraConexao(0, (pasta / "FISCORA.FDB").string(), "SYSDBA", ""));
        // Stores a PDF for the second note only; Binario holds the bytes bound to :pdf.
        conexao->executa(
            "UPDATE snfetnef SET df_danfe = :pdf WHERE id_nota = "
            "(SELECT id_nota FROM snfetne WHERE nr_chave = :chave)",
            {{"pdf", Binario{"%PDF-guardado"}}, {"chave", guardada.chave}});
    }
    const auto destino = pasta / "pdfs";
    // Drawn by key into --pasta; the third key is not on file.
    const Saida s =
        cons({"danfe", desenhada.chave, guardada.chave,
              "44444444444444444444444444444444444444444444", "--pasta", destino.string()});
    EXPECT_EQ(s.status, 1);  // the third key is not on file
    EXPECT_THAT(s.err, HasSubstr("nota não encontrada"));
    // The first note's PDF is drawn from its XML, the second is the stored bytes unchanged, and
    // both are written despite the failing third key.
    EXPECT_EQ(pasta.le("pdfs/" + desenhada.chave + ".pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(pasta.le("pdfs/" + guardada.chave + ".pdf"), "%PDF-guardado");
}

TEST_F(FiscoraCons, DacteDrawsAnyCTeFileWithoutADatabaseAndRefusesOtherFiles) {
    gerador::GeradorDocumentos gerador(4);
    const auto cte = pasta.escreve("cte.xml", gerador.geraCTe().xml);
    const auto pdf = pasta / "cte.pdf";
    // Like danfe: a CT-e file is drawn without any database.
    const Saida certo = cons({"dacte", "--xml", cte.string(), "--saida", pdf.string()});
    EXPECT_EQ(certo.status, 0) << certo.err;
    EXPECT_EQ(pasta.le("cte.pdf").substr(0, 5), "%PDF-");

    const auto nota = pasta.escreve("nota.xml", gerador.geraNFe().xml);
    const Saida errado =
        cons({"dacte", "--xml", nota.string(), "--saida", (pasta / "nota.pdf").string()});
    // An NF-e given to dacte is refused with status 1 and no PDF is left.
    EXPECT_EQ(errado.status, 1);
    EXPECT_THAT(errado.err, HasSubstr("não é um CT-e"));
    EXPECT_FALSE(std::filesystem::exists(pasta / "nota.pdf"));

    // --pasta together with --xml is a wrong call, status 2.
    EXPECT_EQ(cons({"dacte", "--xml", cte.string(), "--pasta", (pasta / "pdfs").string()}).status,
              2);
}

TEST_F(FiscoraCons, DacteOfStoredCTeIsDrawnFromTheirXmlOrHandedOutAsStored) {
    ASSERT_EQ(cons({"init"}).status, 0);
    const std::string empresa = "11222333000181";
    ASSERT_EQ(cons({"settings", "set", "Empresas", "CNPJ0", empresa}).status, 0);
    gerador::GeradorDocumentos gerador(22);
    gerador::OpcoesCTe opcoes;
    // Both CT-e name the configured company as sender.
    opcoes.cnpjRemetente = empresa;
    const auto desenhado = gerador.geraCTe(opcoes);
    const auto guardado = gerador.geraCTe(opcoes);
    for (const auto& cte : {desenhado, guardado})
        pasta.escreve("entrada/" + cte.chave + "-procCTe.xml", cte.xml);
    ASSERT_EQ(cons({"process", (pasta / "entrada").string()}).status, 0);
    {
        auto conexao =
            Conexao::abre(configuraConexao(0, (pasta / "FISCORA.FDB").string(), "SYSDBA", ""));
        // Both CT-e must be filed before one of them gets a stored PDF.
        ASSERT_EQ(conexao->inteiro("SELECT COUNT(*) FROM snfetct"), 2);
        conexao->executa(
            "UPDATE snfetctf SET df_dacte = :pdf WHERE id_ct = "
            "(SELECT id_ct FROM snfetct WHERE nr_chave = :chave)",
            {{"pdf", Binario{"%PDF-guardado"}}, {"chave", guardado.chave}});
    }
    const auto destino = pasta / "pdfs";
    // As with danfe: one drawn, one handed out as stored, one unknown key making the run end with
    // status 1.
    const Saida s =
        cons({"dacte", desenhado.chave, guardado.chave,
              "44444444444444444444444444444444444444444444", "--pasta", destino.string()});
    EXPECT_EQ(s.status, 1);  // the third key is not on file
    EXPECT_THAT(s.err, HasSubstr("CT-e não encontrado"));
    EXPECT_EQ(pasta.le("pdfs/" + desenhado.chave + ".pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(pasta.le("pdfs/" + guardado.chave + ".pdf"), "%PDF-guardado");
}

}  // namespace
}  // namespace fiscora

namespace fiscora {
namespace {

TEST_F(FiscoraCons, ExportaGravaOsDocumentosDoPeriodoNumaPastaOuNumPacoteEMarcaOsExportados) {
    ASSERT_EQ(cons({"init"}).status, 0);
    const std::string empresa = "11222333000181";
    ASSERT_EQ(cons({"settings", "set", "Empresas", "CNPJ0", empresa}).status, 0);
    ASSERT_EQ(cons({"settings", "set", "Exporta", "NMXML", "1"}).status, 0);
    gerador::GeradorDocumentos gerador(33);
    gerador::OpcoesNFe opcoes;
    opcoes.destinatario = empresa;
    // Two notes dated in March and one in May, so only the first two fall in the exported range.
    opcoes.emissao = std::chrono::year_month_day{std::chrono::year{2024}, std::chrono::March,
                                                 std::chrono::day{15}};
    const auto primeira = gerador.geraNFe(opcoes);
    const auto segunda = gerador.geraNFe(opcoes);
    opcoes.emissao =
        std::chrono::year_month_day{std::chrono::year{2024}, std::chrono::May, std::chrono::day{2}};
    const auto foraDoPeriodo = gerador.geraNFe(opcoes);
    for (const auto& nfe : {primeira, segunda, foraDoPeriodo})
        pasta.escreve("entrada/" + nfe.chave + "-procNFe.xml", nfe.xml);
    ASSERT_EQ(cons({"process", (pasta / "entrada").string()}).status, 0);

    const auto zip = pasta / "notas.zip";
    // --pdf adds a PDF next to each XML in the archive.
    const Saida pacote = cons({"exporta", "--loja", "entrada", "--de", "01/03/2024", "--ate",
                               "31/03/2024", "--pdf", "--zip", zip.string()});
    EXPECT_EQ(pacote.status, 0) << pacote.err;
    // The progress message goes to stderr and the result to stdout.
    EXPECT_THAT(pacote.err, HasSubstr("Extraindo arquivo(s)..."));
    EXPECT_THAT(pacote.out, HasSubstr("Arquivo compactado gerado com sucesso!"));
    // Both name lists are sorted, so the entry order in the archive does not matter.
    auto entradas = entradasDoPacote(zip);
    std::sort(entradas.begin(), entradas.end());
    std::vector<std::string> esperadas;
    for (const auto& nfe : {primeira, segunda}) {
        esperadas.push_back(nfe.chave + "-procNFe.pdf");
        esperadas.push_back(nfe.chave + "-procNFe.xml");
    }
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(entradas, esperadas);

    const auto destino = pasta / "exportados";
    // Exporting the same range again into a folder still writes the two notes, so earlier marks do
    // not exclude them.
    const Saida naPasta = cons({"exporta", "--loja", "entrada", "--de", "01/03/2024", "--ate",
                                "31/03/2024", "--pasta", destino.string()});
    EXPECT_EQ(naPasta.status, 0) << naPasta.err;
    EXPECT_THAT(naPasta.out, HasSubstr("2 arquivo(s) exportado(s) com sucesso!"));
    // The exported XML equals the generated file byte for byte.
    EXPECT_EQ(pasta.le("exportados/" + primeira.chave + "-procNFe.xml"), primeira.xml);

    auto conexao =
        Conexao::abre(configuraConexao(0, (pasta / "FISCORA.FDB").string(), "SYSDBA", ""));
    const Resultado marcas =
        conexao->consulta("SELECT nr_chave, fg_exp FROM snfetne ORDER BY nr_chave");
    for (const auto& linha : marcas.linhas) {
        // Every note except the May one must carry fg_exp = "S" after the exports.
        const bool exportada = bytesDe(linha[0]) != foraDoPeriodo.chave;
        EXPECT_EQ(bytesDe(linha[1]) == "S", exportada) << bytesDe(linha[0]);
    }

    // An archive name ending in .rar is a wrong call, status 2.
    EXPECT_EQ(cons({"exporta", "--loja", "entrada", "--de", "01/03/2024", "--ate", "31/03/2024",
                    "--zip", (pasta / "x.rar").string()})
                  .status,
              2);
    // A store with no notes in the range fails with status 1 and says nothing was selected.
    const Saida vazio = cons({"exporta", "--loja", "saida", "--de", "01/03/2024", "--ate",
                              "31/03/2024", "--pasta", destino.string()});
    EXPECT_EQ(vazio.status, 1);
    EXPECT_THAT(vazio.err, HasSubstr("Nenhum registro selecionado."));
}

TEST_F(FiscoraCons, AnEnglishNameDoesWhatItsPortugueseNameDoes) {
    ASSERT_EQ(cons({"init"}).status, 0);
    std::filesystem::create_directories(pasta / "vazia");
    const std::string hojeTexto = formataData(hoje());
    struct Par {
        std::vector<std::string> ingles, portugues;
    };
    // Pairs of one call under its English and its Portuguese name; the English one runs first, and
    // the changes it makes (such as DiasDelLog = 7) leave the Portuguese run the same state.
    const Par pares[] = {
        {{"version"}, {"versao"}},
        {{"init"}, {"inicia"}},
        {{"settings", "set", "Opcoes", "DiasDelLog", "7"},
         {"configuracao", "define", "Opcoes", "DiasDelLog", "7"}},
        {{"settings", "get", "Opcoes", "DiasDelLog"},
         {"configuracao", "obtem", "Opcoes", "DiasDelLog"}},
        {{"settings", "save"}, {"configuracao", "grava"}},
        {{"settings", "check"}, {"configuracao", "verifica"}},
        {{"db", "upgrade"}, {"banco", "atualiza"}},
        {{"db", "info"}, {"banco", "info"}},
        {{"log", "list", "--from", hojeTexto, "--to", hojeTexto},
         {"registro", "lista", "--de", hojeTexto, "--ate", hojeTexto}},
        {{"log", "purge"}, {"registro", "limpa"}},
        {{"process", (pasta / "vazia").string()}, {"processa", (pasta / "vazia").string()}},
        {{"import", (pasta / "kvoDEdA.ini").string()},
         {"importa", (pasta / "kvoDEdA.ini").string()}},
        {{"settings", "get", "--help"}, {"configuracao", "obtem", "--help"}},
    };
    for (const Par& par : pares) {
        SCOPED_TRACE(par.ingles.front() + " / " + par.portugues.front());
        const Saida ingles = cons(par.ingles);
        const Saida portugues = cons(par.portugues);
        // Status, stdout and stderr must match exactly, including error output such as that of
        // importing the settings file.
        EXPECT_EQ(ingles.status, portugues.status) << ingles.err << portugues.err;
        EXPECT_EQ(ingles.out, portugues.out);
        EXPECT_EQ(ingles.err, portugues.err);
    }
}

TEST_F(FiscoraCons, HelpListsThePortugueseNamesAndTheEnglishOnesOnce) {
    const Saida ajuda = cons({"--help"});
    EXPECT_EQ(ajuda.status, 0);
    // Each Portuguese name opens a line of the general help, with its arguments.
    for (const char* nome :
         {"\n  versao\n", "\n  inicia [--schemas PASTA]\n", "\n  configuracao obtem SEÇÃO CHAVE\n",
          "\n  registro lista --de DD/MM/AAAA --ate DD/MM/AAAA\n", "\n  processa [PASTA...]\n",
          "\n  importa ARQUIVO...\n"}) {
        EXPECT_THAT(ajuda.out, HasSubstr(nome));
    }
    // Counts the places where s starts in the help, searching again from one character after each
    // hit.
    const auto vezes = [&](const std::string& s) {
        std::size_t n = 0;
        for (auto p = ajuda.out.find(s); p != std::string::npos; p = ajuda.out.find(s, p + 1)) ++n;
        return n;
    };
    // Each English name appears exactly once, e.g. "process (" next to its Portuguese name.
    for (const char* ingles : {"settings get", "db upgrade", "log list", "process (", "import ("}) {
        EXPECT_EQ(vezes(ingles), 1U) << ingles;
    }
}

TEST_F(FiscoraCons, AnOptionWithoutItsValueIsToldAsSuch) {
    // A 44-digit key, so that only the missing option value is wrong in the consulta call.
    const std::string chave = "35240111222333000181550010000000011000000010";
    struct Caso {
        std::vector<std::string> args;
        std::string mensagem;
    };
    // Each message starts with the program and command names, then names the option that lacks a
    // value or is unknown.
    const Caso casos[] = {
        {{"consulta", chave, "--cnpj"}, "FiscoraCons consulta: a opção --cnpj precisa de um valor"},
        {{"log", "list", "--from"}, "FiscoraCons log list: a opção --from precisa de um valor"},
        {{"exporta", "--loja"}, "FiscoraCons exporta: a opção --loja precisa de um valor"},
        {{"process", "--inventada"}, "FiscoraCons process: opção desconhecida: --inventada"},
    };
    for (const Caso& c : casos) {
        const Saida s = cons(c.args);
        // All of these are wrong calls, status 2.
        EXPECT_EQ(s.status, 2) << c.mensagem;
        EXPECT_THAT(s.err, HasSubstr(c.mensagem));
    }
}

}  // namespace
}  // namespace fiscora
