// FiscoraCons's recipient-side commands end to end: the real binary, a
// temporary installation with its embedded database, the services sent to
// the test server. A cycle killed in the middle and run again files every
// document once; the one-hour rule holds from one run of the program to the
// next. The desktop program started as the scheduled task runs the same
// cycle once and ends.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ambiente_sefaz_teste.h"
#include "core/chave_segredo.h"
#include "core/codificador_segredo.h"
#include "core/segredo_no_ini.h"
#include "db/conexao.h"
#include "db/parametros_conexao.h"
#include "destinadas_teste.h"
#include "gerador_documentos.h"
#include "intake/arquivos_pasta.h"
#include "support/pasta_temporaria.h"
#include "support/registros_log_teste.h"

// environ is the process's own environment list; executa passes it to posix_spawn, so each spawned
// binary inherits this process's variables, including any set with setenv before the spawn.
extern char** environ;

namespace fiscora {
namespace {

using namespace std::chrono_literals;
using teste::DocumentoServido;
using teste::kEmpresaDestinada;
using teste::pkiTeste;
using ::testing::HasSubstr;

// Fixture for the recipient-side commands: each test gets its own test server, a temporary
// installation folder and a separate folder that captures the output of the programs it runs.
class FiscoraConsManifesto : public ::testing::Test {
protected:
    // Writes a settings file that puts the database file inside the temporary folder and points
    // the distribution, protocol-query and event services at the test server's addresses. The
    // certificate password is written as segredoParaIni(codifica(...)) with kChavePadrao, not in
    // plain text.
    FiscoraConsManifesto() : servidor(teste::opcoesServidor(pkiTeste().servidor)) {
        const ConfigWebServices ws = servidor.enderecos();
        const std::string empresa = kEmpresaDestinada;
        pasta.escreve(
            "kvoDEdA.ini",
            "[DB]\nDatabase=" + (pasta / "FISCORA.FDB").string() +
                "\n[SEFAZ]\nUF=RS\nAmbiente=2\n[Empresas]\nCNPJ0=" + empresa +
                "\nRazao0=Empresa do teste\n[Certificados]\nLibSSL=9\nCNPJ_PADRAO=" + empresa +
                "\n" + empresa + "_C=" + pkiTeste().cliente.pfx.string() + "\n" + empresa +
                "_P=" + segredoParaIni(codifica(pkiTeste().cliente.senha, kChavePadrao)) +
                "\n[WebServices]\nCAFile=" + pkiTeste().caPem.string() +
                "\nNFeConsultaProtocolo4=" + ws.NFeConsultaProtocolo4 + "\nNFeDistribuicaoDFe=" +
                ws.NFeDistribuicaoDFe + "\nNFeRecepcaoEvento4=" + ws.NFeRecepcaoEvento4 + "\n");
        // Every test body starts after "init" has run against this folder; a failing init is
        // reported with its stderr but does not stop the test.
        const Saida init = cons({"init"});
        EXPECT_EQ(init.status, 0) << init.err;
    }

    // Exit status and captured stdout and stderr of one run; status stays -1 when the process did
    // not exit normally, for example after a signal.
    struct Saida {
        int status = -1;
        std::string out, err;
    };

    // Starts FiscoraCons on the temporary installation through --dir, followed by the given
    // arguments, and returns without waiting, so a test can signal the process while it runs.
    pid_t inicia(const std::vector<std::string>& args) const {
        std::vector<std::string> todos{FISCORA_CONS, "--dir", pasta.caminho().string()};
        todos.insert(todos.end(), args.begin(), args.end());
        return executa(std::move(todos));
    }

    pid_t executa(std::vector<std::string> todos) const {
        std::vector<char*> argv;
        for (auto& a : todos) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        const std::string out = (saidas / "out").string();
        const std::string err = (saidas / "err").string();
        // stdout and stderr go to the files "out" and "err" in saidas, truncated at every start,
        // so espera always reads the output of the latest run only.
        posix_spawn_file_actions_addopen(&acoes, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&acoes, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = -1;
        // posix_spawn uses argv[0] as a path without a PATH search, so callers pass full paths. A
        // failed spawn marks the test as failed without stopping it.
        EXPECT_EQ(posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&acoes);
        return pid;
    }

    // Waits for pid, calling waitpid again when it is interrupted by a signal (EINTR). A normal
    // exit gives its exit code and a death by signal gives -1; then both output files are read.
    Saida espera(pid_t pid) const {
        int estado = 0;
        while (waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
        }
        return {WIFEXITED(estado) ? WEXITSTATUS(estado) : -1, saidas.le("out"), saidas.le("err")};
    }

    Saida cons(const std::vector<std::string>& args) const { return espera(inicia(args)); }

    // The desktop program as a scheduled task starts it, without a display:
    // a copy in the installation folder, which it finds from its own file.
    Saida tarefaAgendada() const {
        // The copy is made only on the first call, because std::filesystem::copy_file with default
        // options fails when the target already exists. Empty files named after the sibling
        // programs are written beside it.
        const std::filesystem::path programa = pasta / "FiscoraT";
        if (!std::filesystem::exists(programa)) {
            std::filesystem::copy_file(FISCORA_T, programa);
            for (const char* outro : {"FiscoraP", "FiscoraTA", "FiscoraCons"}) {
                pasta.escreve(outro, "");
            }
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // No --dir is passed here, unlike inicia: the copy's location inside pasta is what ties it
        // to this installation.
        return espera(executa({programa.string(), "/TAREFA"}));
    }

    // Opens the installation's embedded database directly, as SYSDBA with an empty password, to
    // check what the runs filed.
    std::unique_ptr<Conexao> banco() const {
        return Conexao::abre(configuraConexao(0, (pasta / "FISCORA.FDB").string(), "SYSDBA", ""));
    }

    // Generates quantos NF-e documents addressed to kEmpresaDestinada, two items each, and hands
    // them all to the test server's distribution service in one call. It returns their access keys
    // in the order they were generated.
    std::vector<std::string> acrescentaNotas(int quantos) {
        std::vector<DocumentoServido> docs;
        std::vector<std::string> chaves;
        for (int i = 0; i < quantos; ++i) {
            gerador::OpcoesNFe o;
            o.destinatario = kEmpresaDestinada;
            o.itens = 2;
            auto d = gerador.geraNFe(o);
            chaves.push_back(d.chave);
            docs.push_back({"procNFe_v4.00.xsd", std::move(d.xml)});
        }
        servidor.acrescentaDocumentos(kEmpresaDestinada, std::move(docs));
        return chaves;
    }

    teste::ServidorSefazTeste servidor;
    teste::PastaTemporaria pasta;
    teste::PastaTemporaria saidas;
    gerador::GeradorDocumentos gerador{21};
};

TEST_F(FiscoraConsManifesto, ACycleKilledMidwayAndRunAgainFilesEveryDocumentExactlyOnce) {
    const auto chaves = acrescentaNotas(300);
    // With answers capped at 25 documents, the 300 notes take 12 distribution queries. The 150 ms
    // delay on each answer keeps the cycle running long enough to be caught in the middle.
    servidor.loteMaximo(25);
    servidor.atrasoDistribuicao(150ms);

    const pid_t pid = inicia({"ciclo"});
    // Polls until the fourth query has reached the server, so the kill lands after some batches
    // and well before the twelfth. The loop has no timeout.
    while (servidor.consultasDistribuicao(kEmpresaDestinada) < 4) {
        std::this_thread::sleep_for(20ms);
    }
    // SIGKILL cannot be caught, so the program gets no chance to finish the batch it is on; espera
    // reports -1 for it.
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    const Saida morta = espera(pid);
    EXPECT_EQ(morta.status, -1);

    // The delay is removed so the second, uninterrupted cycle fetches the rest at full speed.
    servidor.atrasoDistribuicao(0ms);
    const Saida s = cons({"ciclo"});
    EXPECT_EQ(s.status, 0) << s.out << s.err;

    auto conexao = banco();
    // A document filed twice by the rerun would make COUNT(*) exceed the count of distinct keys.
    // So both tables must hold exactly 300 rows and 300 distinct keys.
    EXPECT_EQ(conexao->inteiro("SELECT COUNT(*) FROM snfetne"), 300);
    EXPECT_EQ(conexao->inteiro("SELECT COUNT(DISTINCT nr_chave) FROM snfetne"), 300);
    EXPECT_EQ(conexao->inteiro("SELECT COUNT(*) FROM snfetnm"), 300);
    EXPECT_EQ(conexao->inteiro("SELECT COUNT(DISTINCT nr_chave) FROM snfetnm"), 300);
    // Every one of the 300 manifest rows must have fg_proc = 'S', including those received before
    // the kill.
    EXPECT_EQ(conexao->inteiro("SELECT COUNT(*) FROM snfetnm WHERE fg_proc = 'S'"), 300);
    // Samples the first, middle (index 150 of 300) and last served keys; each must be filed
    // exactly once.
    for (const auto& chave : {chaves.front(), chaves[150], chaves.back()}) {
        EXPECT_EQ(
            conexao->inteiro("SELECT COUNT(*) FROM snfetne WHERE nr_chave = :c", {{"c", chave}}),
            1);
    }
    // No XML file may be left behind in tmp/downloads after the cycle.
    EXPECT_EQ(getQtdeArquivo(pasta / "tmp" / "downloads", "*.xml"), 0);
    // The first 16 characters of the company's NSU file are fifteen digits and a newline. The
    // stored value must equal 300, the number of documents served.
    EXPECT_EQ(pasta.le("nsu/11222333000181.nsu").substr(0, 16), "000000000000300\n");
}

// A timer's stop (SIGTERM) while SEFAZ is answering: the batch that came
// is kept, the rest of the distribution is not done, and the exit says so.
TEST_F(FiscoraConsManifesto, ACycleStoppedBySigtermInTheMiddleOfTheDistributionEndsWithFailure) {
    // Six notes at two per answer need three queries. The first query is held at the server, so
    // the program is waiting on SEFAZ when it is told to stop.
    acrescentaNotas(6);
    servidor.loteMaximo(2);
    servidor.retemDistribuicao();

    const pid_t pid = inicia({"ciclo"});
    // If the held query never arrives, the process is killed so that it does not outlive the test,
    // and the test fails with the program's stderr.
    if (!servidor.esperaDistribuicaoRetida()) {
        ::kill(pid, SIGKILL);
        FAIL() << "a consulta não chegou ao servidor" << espera(pid).err;
    }
    // SIGTERM goes out before the held answer is released, so the answer reaches a program that
    // has already been asked to stop.
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    servidor.liberaDistribuicao();
    const Saida s = espera(pid);

    EXPECT_EQ(s.status, 1) << s.out << s.err;
    EXPECT_THAT(s.err, HasSubstr("Ciclo interrompido."));
    // Only the held query reached the server: the other two were never made. The NSU ends at 2,
    // the two documents of the released answer, which were kept.
    EXPECT_EQ(servidor.consultasDistribuicao(kEmpresaDestinada), 1);
    EXPECT_EQ(pasta.le("nsu/11222333000181.nsu").substr(0, 16), "000000000000002\n");
}

TEST_F(FiscoraConsManifesto, TheHourAfterAnAnswerWithNothingMoreHoldsAcrossRuns) {
    acrescentaNotas(3);
    // The first run fetches the three documents. The number of queries it made is kept so the test
    // can show that the later runs add none.
    const Saida primeira = cons({"distribuicao", "--cnpj", kEmpresaDestinada});
    EXPECT_EQ(primeira.status, 0) << primeira.out << primeira.err;
    EXPECT_THAT(primeira.out, HasSubstr("3 documento(s)"));
    const int enviadas = servidor.consultasDistribuicao(kEmpresaDestinada);

    // A second distribuicao right after the first exits 1 with "não enviada" and sends nothing.
    const Saida segunda = cons({"distribuicao"});
    EXPECT_EQ(segunda.status, 1);
    EXPECT_THAT(segunda.err, HasSubstr("não enviada"));
    // The cycle skips it with a log row and is still a success.
    const Saida ciclo = cons({"ciclo"});
    EXPECT_EQ(ciclo.status, 0) << ciclo.out << ciclo.err;
    EXPECT_THAT(ciclo.out, HasSubstr("aguardando a hora do SEFAZ: 1"));
    // Neither the refused distribuicao nor the cycle reached the server, and the server recorded
    // no undue consumption for the company.
    EXPECT_EQ(servidor.consultasDistribuicao(kEmpresaDestinada), enviadas);
    EXPECT_EQ(servidor.consumosIndevidos(kEmpresaDestinada), 0);
    // Exactly one log row matches "não enviada": the cycle's skip. The refused direct run adds
    // none.
    EXPECT_EQ(teste::contaRegistrosLog(*banco(), "não enviada"), 1);
}

// Two recipient-side runs started together: the first one's query held at
// the server while the second one starts.
struct RunsJuntos {
    // primeiro is the run whose query is held at the server; segundo is the run started while it
    // is held.
    std::vector<std::string> primeiro, segundo;
    // How the refusal message names the holder; the test appends the holder's process id to it.
    const char* dono;
};

class FiscoraConsTrava : public FiscoraConsManifesto,
                         public ::testing::WithParamInterface<RunsJuntos> {};

TEST_P(FiscoraConsTrava, OneQueryPerInstallationAtATimeAndTheOneRefusedSaysWhoHoldsIt) {
    const RunsJuntos& caso = GetParam();
    acrescentaNotas(2);
    // Holding the first run's query keeps that run inside its work while the second run starts and
    // ends.
    servidor.retemDistribuicao();
    const pid_t primeiro = inicia(caso.primeiro);
    ASSERT_TRUE(servidor.esperaDistribuicaoRetida());
    const int enviadas = servidor.consultasDistribuicao(kEmpresaDestinada);

    const Saida segundo = cons(caso.segundo);

    EXPECT_EQ(segundo.status, 1);
    // The message must name the holder's command and the pid returned by inicia, which is the
    // spawned binary itself.
    EXPECT_THAT(segundo.err, HasSubstr(std::string("já está em execução por ") + caso.dono +
                                       " (processo " + std::to_string(primeiro) + ")"));
    // The refused run sent no query of its own.
    EXPECT_EQ(servidor.consultasDistribuicao(kEmpresaDestinada), enviadas);
    servidor.liberaDistribuicao();
    // Once released, the first run ends normally and files both documents with no undue
    // consumption.
    EXPECT_EQ(espera(primeiro).status, 0);
    EXPECT_EQ(banco()->inteiro("SELECT COUNT(*) FROM snfetne"), 2);
    EXPECT_EQ(servidor.consumosIndevidos(kEmpresaDestinada), 0);
}

// Both orders are covered: a distribuicao holding while a ciclo is refused, and a ciclo holding
// while a distribuicao for a named company is refused.
INSTANTIATE_TEST_SUITE_P(
    DistribuicaoECiclo, FiscoraConsTrava,
    ::testing::Values(
        RunsJuntos{{"distribuicao"}, {"ciclo"}, "FiscoraCons distribuicao"},
        RunsJuntos{{"ciclo"}, {"distribuicao", "--cnpj", kEmpresaDestinada}, "FiscoraCons ciclo"}));

TEST_F(FiscoraConsManifesto, DistribuicaoRefusesACnpjThatIsNotAnOwnCompanyWithoutAskingSefaz) {
    const Saida s = cons({"distribuicao", "--cnpj", "99888777000161"});
    EXPECT_EQ(s.status, 1);
    EXPECT_THAT(s.err, HasSubstr("99888777000161 não é uma empresa própria"));
    // Not a single request reached the server, so the CNPJ is checked against the own companies
    // before any SEFAZ call.
    EXPECT_TRUE(servidor.pedidos().empty());
}

TEST_F(FiscoraConsManifesto, CancellationsAndCorrectionLettersThatArriveByDistributionAreFiled) {
    const auto notas = acrescentaNotas(2);
    gerador::OpcoesEvento cancelamento;
    cancelamento.chaveNFe = notas[0];
    gerador::OpcoesEvento correcao;
    correcao.chaveNFe = notas[1];
    servidor.acrescentaDocumentos(
        kEmpresaDestinada, {{"procEventoNFe_v1.00.xsd", gerador.geraCancelamento(cancelamento).xml},
                            {"procEventoNFe_v1.00.xsd", gerador.geraCartaCorrecao(correcao).xml}});

    const Saida s = cons({"distribuicao", "--cnpj", kEmpresaDestinada});
    EXPECT_EQ(s.status, 0) << s.out << s.err;

    auto conexao = banco();
    auto nota = [&](const std::string& sql, const std::string& chave) {
        return conexao->inteiro(sql, {{"c", chave}});
    };
    // After the cancellation arrives, the note has st_nfe 101 in snfetne, the cancellation XML in
    // df_xmlcan of its snfetnef row, and st_nfe 3 in snfetnm.
    EXPECT_EQ(nota("SELECT st_nfe FROM snfetne WHERE nr_chave = :c", notas[0]), 101);
    EXPECT_EQ(nota("SELECT COUNT(*) FROM snfetne e JOIN snfetnef f ON f.id_nota = e.id_nota "
                   "WHERE e.nr_chave = :c AND f.df_xmlcan IS NOT NULL",
                   notas[0]),
              1);
    EXPECT_EQ(nota("SELECT st_nfe FROM snfetnm WHERE nr_chave = :c", notas[0]), 3);
    EXPECT_EQ(nota("SELECT COUNT(*) FROM snfetne e JOIN snfetnef f ON f.id_nota = e.id_nota "
                   "WHERE e.nr_chave = :c AND f.df_xmlcce IS NOT NULL",
                   notas[1]),
              1);
    // The corrected note only gains df_xmlcce; its st_nfe is not set to the cancelled value 101.
    EXPECT_NE(nota("SELECT st_nfe FROM snfetne WHERE nr_chave = :c", notas[1]), 101);
    EXPECT_EQ(getQtdeArquivo(pasta / "tmp" / "downloads", "*.xml"), 0);
}

TEST_F(FiscoraConsManifesto, TheDesktopsScheduledTaskRunsOneCycleAndEnds) {
    const auto chaves = acrescentaNotas(5);
    // The desktop copy runs one cycle and exits 0. It files all five notes, marks them fg_proc
    // 'S', advances the NSU to 5 and leaves no XML in tmp/downloads.
    const Saida s = tarefaAgendada();
    EXPECT_EQ(s.status, 0) << s.out << s.err;

    auto conexao = banco();
    EXPECT_EQ(conexao->inteiro("SELECT COUNT(*) FROM snfetne"), 5);
    EXPECT_EQ(conexao->inteiro("SELECT COUNT(*) FROM snfetnm WHERE fg_proc = 'S'"), 5);
    EXPECT_EQ(conexao->inteiro("SELECT COUNT(*) FROM snfetne WHERE nr_chave = :c",
                               {{"c", chaves.back()}}),
              1);
    EXPECT_EQ(pasta.le("nsu/11222333000181.nsu").substr(0, 16), "000000000000005\n");
    EXPECT_EQ(getQtdeArquivo(pasta / "tmp" / "downloads", "*.xml"), 0);
}

TEST_F(FiscoraConsManifesto, TheScheduledTaskEndsWithAFailureStatusWhenSefazCannotBeReached) {
    acrescentaNotas(1);
    // With the test server stopped, the scheduled task cannot reach SEFAZ: it must exit 1 and file
    // nothing.
    servidor.para();
    const Saida s = tarefaAgendada();
    EXPECT_EQ(s.status, 1) << s.out << s.err;
    EXPECT_EQ(banco()->inteiro("SELECT COUNT(*) FROM snfetne"), 0);
}

TEST_F(FiscoraConsManifesto, ManifestaSendsTheEventForEachKeyAndSaysWhatSefazAnswered) {
    const auto chaves = acrescentaNotas(2);
    // The notes are fetched first, so both keys have rows when they are manifested.
    ASSERT_EQ(cons({"distribuicao"}).status, 0);
    // The next two event answers, in order: 135 for the first key and 650 for the second.
    servidor.proximosEventos({"135", "650"});

    const Saida s = cons({"manifesta", "ciencia", chaves[0], chaves[1]});
    EXPECT_EQ(s.status, 1);  // the second note was cancelled
    EXPECT_THAT(s.out, HasSubstr(chaves[0] + ": 135"));
    EXPECT_THAT(s.out, HasSubstr(chaves[1] + ": 650"));
    auto conexao = banco();
    // The key answered 135 gets st_manifesto 4, and the key answered 650 gets st_nfe 3 in snfetnm.
    EXPECT_EQ(conexao->inteiro("SELECT st_manifesto FROM snfetnm WHERE nr_chave = :c",
                               {{"c", chaves[0]}}),
              4);
    EXPECT_EQ(
        conexao->inteiro("SELECT st_nfe FROM snfetnm WHERE nr_chave = :c", {{"c", chaves[1]}}), 3);
    // Exit status 2, the same status consulta gives for a bad key: operation 3 given without a
    // justification is refused before anything is sent.
    EXPECT_EQ(cons({"manifesta", "3", chaves[0]}).status, 2);  // no justification
}

// The desktop's manifestation of an incoming note shows on the note; a key
// the database does not hold is manifested by the default company.
TEST_F(FiscoraConsManifesto, ManifestaMarksTheIncomingNoteAndSpeaksForTheDefaultCompanyOtherwise) {
    const auto chaves = acrescentaNotas(1);
    ASSERT_EQ(cons({"distribuicao"}).status, 0);
    gerador::OpcoesNFe o;
    o.destinatario = kEmpresaDestinada;
    o.itens = 1;
    // A key that was generated but never served, so the database holds no row for it.
    const std::string foraDoBanco = gerador.geraNFe(o).chave;
    servidor.proximosEventos({"135", "135"});

    const Saida s = cons({"manifesta", "confirmacao", chaves[0], foraDoBanco});
    EXPECT_EQ(s.status, 0) << s.out << s.err;
    // The filed incoming note gets st_manifesto 1 after the confirmation answered 135.
    EXPECT_EQ(banco()->inteiro("SELECT st_manifesto FROM snfetne WHERE nr_chave = :c",
                               {{"c", chaves[0]}}),
              1);
    int doPadrao = 0;
    // Exactly one event request carries the unfiled key. It must name kEmpresaDestinada, the
    // CNPJ_PADRAO of the settings, and its signature must verify.
    for (const auto& p : servidor.pedidos()) {
        if (p.raizMensagem == "envEvento" &&
            p.mensagem.find("<chNFe>" + foraDoBanco + "</chNFe>") != std::string::npos) {
            ++doPadrao;
            EXPECT_THAT(p.mensagem, HasSubstr(std::string("<CNPJ>") + kEmpresaDestinada));
            EXPECT_TRUE(p.assinaturaValida) << p.erroAssinatura;
        }
    }
    EXPECT_EQ(doPadrao, 1);
}

}  // namespace
}  // namespace fiscora
