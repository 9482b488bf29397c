/*
 * Runs the folder processing over files whose markup selects each outcome. processaPasta lists one
 * root, offers its files in name order, writes one journal line per outcome plus a log row where
 * one is needed, and closes with the end line; processaTodas repeats this for every configured
 * root. LotesTest adds a second database connection to show that offers are committed in groups
 * and that files leave the folder only after their group commits. Other tests cover the stop flag,
 * missing roots, files that vanish mid-run, progress updates and the textoEstimativa format.
 */
#include "intake/pasta_processamento.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "execucao_pasta.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;
using teste::LinhaJornal;
using teste::LinhaLog;
using teste::naoReconhecido;

// A journal line in the default colour, not bold.
LinhaJornal padrao(std::string texto) {
    return {std::move(texto), CorJornal::Padrao, false};
}

class ProcessamentoPastaTest : public teste::ExecucaoPasta {
protected:
    // Every run of an existing root starts with these three lines; the third shows the root with a
    // trailing slash.
    std::vector<LinhaJornal> inicio() const {
        return {padrao(" "), padrao("Processo iniciado...\r\n"),
                padrao("Carregando arquivos... [" + raiz.string() + "/]\r\n")};
    }
};

TEST_F(ProcessamentoPastaTest, OffersEachFileInNameOrderAndJournalsAndLogsItsOutcome) {
    pasta.escreve("entrada/b.XML", "<nfe/>");
    pasta.escreve("entrada/a.xml", "<existe/>");
    pasta.escreve("entrada/c.xml", "<erro/>");
    pasta.escreve("entrada/sconf.xml", "<nfe/>");
    pasta.escreve("entrada/x-resNFe.xml", "<resNFe/>");
    pasta.escreve("entrada/d.xml", "<outro/>");
    pasta.escreve("entrada/e.xml", "<cte/>");
    pasta.escreve("entrada/f.xml", "<log/>");
    // g.txt is never offered and neither is sconf.xml, while b.XML is offered, so the extension
    // match ignores case.
    pasta.escreve("entrada/g.txt", "<nfe/>");

    EXPECT_TRUE(run().processaPasta(raiz.string(), true, false));

    // x-resNFe.xml is offered last but gets no journal line, only a log row.
    EXPECT_EQ(oferecidos, (std::vector<std::string>{"a.xml", "b.XML", "c.xml", "d.xml", "e.xml",
                                                    "f.xml", "x-resNFe.xml"}));
    auto esperado = inicio();
    // Files that already exist or are not recognised are shown in purple, failures in red, and
    // filed documents in green.
    esperado.insert(esperado.end(),
                    {
                        {"JA EXISTENTE - Arquivo      : [ a.xml ]", CorJornal::Roxo, false},
                        {"PROCESSADO   - NF-e         : [ b.XML ]", CorJornal::Verde, false},
                        {"IGNORADO     - Arquivo      : [ c.xml ]", CorJornal::Vermelho, false},
                        {"IGNORADO     - Arquivo      : [ d.xml ]", CorJornal::Roxo, false},
                        {"PROCESSADO   - CT-e         : [ e.xml ]", CorJornal::Verde, false},
                        {"IGNORADO     - Arquivo      : [ f.xml ]", CorJornal::Roxo, false},
                        padrao(" "),
                        padrao("\r\nProcesso encerrado..."),
                    });
    EXPECT_EQ(journal.linhas, esperado);

    // The importer's own row comes between the rows for d.xml and x-resNFe.xml, following the
    // order of the offers; the row for c.xml carries the exception text instead of the
    // not-recognised message.
    EXPECT_EQ(registros(),
              (std::vector<LinhaLog>{
                  {naoReconhecido, "A", "M", "0", emRaiz("a.xml")},
                  {"Exception >> XML inválidona linha 3", "A", "M", "", emRaiz("c.xml")},
                  {naoReconhecido, "A", "M", "0", emRaiz("d.xml")},
                  {"registro do importador", "A", "", "", ""},
                  {naoReconhecido, "A", "M", "0", emRaiz("x-resNFe.xml")},
              }));
    // No error was prompted, even though c.xml failed.
    EXPECT_TRUE(prompt.erros.empty());
}

// An event nobody filed because SEFAZ never registered it: journalled as
// ignored under its kind, logged once with the importer's reason.
TEST_F(ProcessamentoPastaTest, ARefusedEventIsJournalledAsIgnoredUnderItsKind) {
    pasta.escreve("entrada/canc.xml", "<recusado/>");

    run().processaPasta(raiz.string(), true, false);

    auto esperado = inicio();
    esperado.insert(esperado.end(),
                    {
                        {"IGNORADO     - Cancelamento : [ canc.xml ]", CorJornal::Roxo, false},
                        padrao(" "),
                        padrao("\r\nProcesso encerrado..."),
                    });
    EXPECT_EQ(journal.linhas, esperado);
    // Only the importer's row is logged, not the not-recognised row that other ignored files get.
    EXPECT_EQ(registros(), (std::vector<LinhaLog>{{"registro do importador", "A", "", "", ""}}));
}

// Unattended runs leave no other trace of an archive they could not open
// than its log row.
TEST_F(ProcessamentoPastaTest, AnArchiveThatFailsToUnpackIsLoggedWithTheReason) {
    pasta.escreve("entrada/lote.zip", "isto não é um zip");

    run().processaPasta(raiz.string(), true, true);

    const auto linhas = journal.textos();
    // The journal names the archive after an ERRO NA DESCOMPACTAÇÃO prefix, and the archive stays
    // in the root.
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "ERRO NA DESCOMPACTAÇÃO - lote.zip"),
              linhas.end());
    EXPECT_EQ(registros(), (std::vector<LinhaLog>{{"Erro na descompactação : formato não "
                                                   "reconhecido",
                                                   "A", "M", "", emRaiz("lote.zip")}}));
    EXPECT_TRUE(fs::exists(raiz / "lote.zip"));
}

TEST_F(ProcessamentoPastaTest, TheStopFlagEndsTheRunBeforeTheNextFile) {
    config.Saidas.DelArq = true;
    for (const char* nome : {"a.xml", "b.xml", "c.xml"}) {
        pasta.escreve(fs::path("entrada") / nome, "<nfe/>");
    }
    // The first offer raises the stop flag, so b.xml and c.xml are never reached.
    aoOferecer = [this](const fs::path&) { parar = true; };

    EXPECT_FALSE(run().processaPasta(raiz.string(), false, true));

    EXPECT_EQ(oferecidos, std::vector<std::string>{"a.xml"});
    auto esperado = inicio();
    esperado.insert(
        esperado.end(),
        {
            {"PROCESSADO   - NF-e         : [ a.xml ]", CorJornal::Verde, false},
            padrao(" "),
            {"  ", CorJornal::Vermelho, true},
            {"Processamento de pasta INTERROMPIDO pelo usuário!", CorJornal::Vermelho, true},
            padrao("\r\nProcesso encerrado..."),
        });
    // After the separator come two bold red lines announcing the interruption, then the usual end
    // line.
    EXPECT_EQ(journal.linhas, esperado);
    // The run clears the stop flag before it returns.
    EXPECT_FALSE(parar);
    // Files never offered are never touched.
    EXPECT_FALSE(fs::exists(raiz / "a.xml"));
    EXPECT_TRUE(fs::exists(raiz / "b.xml"));
    EXPECT_TRUE(fs::exists(raiz / "c.xml"));
}

// Each offer files one row of its own; another connection sees only what
// was committed.
class LotesTest : public ProcessamentoPastaTest {
protected:
    // Each offer inserts a row through the run's connection, then records whether a.xml and b.xml
    // are still on disk and how many rows the second connection can see.
    void SetUp() override {
        conexao().executa("CREATE TABLE feito (nome VARCHAR(20) NOT NULL)");
        aoOferecer = [this](const fs::path& arquivo) {
            conexao().executa("INSERT INTO feito (nome) VALUES (:nome)",
                              {{"nome", arquivo.filename().string()}});
            vistos.push_back({fs::exists(raiz / "a.xml"), fs::exists(raiz / "b.xml"),
                              outra->inteiro("SELECT COUNT(*) FROM feito")});
        };
    }

    struct Visto {
        bool aExiste, bExiste;
        std::int64_t confirmados;
        bool operator==(const Visto&) const = default;
    };
    // A second connection to the same database, which sees only the rows the run has committed.
    std::unique_ptr<Conexao> outra = banco.abre();
    std::vector<Visto> vistos;
};

TEST_F(LotesTest, AFileLeavesItsFolderOnlyAfterItsGroupIsCommitted) {
    config.Saidas.DelArq = true;
    for (const char* nome : {"a.xml", "b.xml", "c.xml"}) {
        pasta.escreve(fs::path("entrada") / nome, "<nfe/>");
    }
    // Groups hold at most two files; the hour-long time limit never closes a group first.
    run().defineLimitesLote({2, std::chrono::hours(1)});

    EXPECT_TRUE(run().processaPasta(raiz.string(), false, true));

    // b is offered while a's group is still open: a is on disk and nothing
    // is committed; c starts the second group, after a and b were committed
    // and only then deleted.
    EXPECT_EQ(vistos, (std::vector<Visto>{{true, true, 0}, {true, true, 0}, {false, false, 2}}));
    // The last group, with c.xml, is committed too, and c.xml is deleted.
    EXPECT_EQ(outra->inteiro("SELECT COUNT(*) FROM feito"), 3);
    EXPECT_FALSE(fs::exists(raiz / "c.xml"));
}

TEST_F(LotesTest, AFailingFileUndoesOnlyItsOwnWork) {
    pasta.escreve("entrada/a.xml", "<nfe/>");
    pasta.escreve("entrada/b.xml", "<erro/>");
    pasta.escreve("entrada/c.xml", "<nfe/>");

    EXPECT_TRUE(run().processaPasta(raiz.string(), false, true));

    const auto r = outra->consulta("SELECT nome FROM feito ORDER BY nome");
    // The insert for b.xml was undone along with its failure, while the rows for a.xml and c.xml
    // stayed.
    EXPECT_EQ(r.linhas,
              (std::vector<std::vector<Valor>>{{std::string("a.xml")}, {std::string("c.xml")}}));
    EXPECT_EQ(registros().size(), 1u);
    // No transaction is left open on the run's connection.
    EXPECT_FALSE(conexao().emTransacao());
}

TEST_F(ProcessamentoPastaTest, AStoppedFolderRootStartsNoFurtherRoot) {
    pasta.escreve("entrada/a.xml", "<nfe/>");
    pasta.escreve("segunda/b.xml", "<nfe/>");
    config.Saidas.Diretorio = {raiz.string(), (pasta / "segunda").string()};
    journal.adiciona("da execução anterior", CorJornal::Padrao, false);

    EXPECT_TRUE(run().processaTodas(true));
    // A file under the second root is named relative to the first root.
    EXPECT_EQ(oferecidos, (std::vector<std::string>{"a.xml", "../segunda/b.xml"}));
    // processaTodas cleared the journal once for both roots, removing the line written beforehand.
    EXPECT_EQ(journal.limpezas, 1);
    EXPECT_EQ(journal.linhas.front(), padrao(" "));

    oferecidos.clear();
    aoOferecer = [this](const fs::path&) { parar = true; };
    // A stop during the first root keeps the second root from starting, and the journal still ends
    // with the end line.
    EXPECT_FALSE(run().processaTodas(true));
    EXPECT_EQ(oferecidos, std::vector<std::string>{"a.xml"});
    EXPECT_EQ(journal.linhas.back(), padrao("\r\nProcesso encerrado..."));
}

TEST_F(ProcessamentoPastaTest, EachRootEndsWithTheCancellationCheckWhenDiasCancIsSet) {
    pasta.escreve("entrada/a.xml", "<nfe/>");
    pasta.escreve("segunda/b.xml", "<nfe/>");
    // The empty third entry is a missing root.
    config.Saidas.Diretorio = {raiz.string(), (pasta / "segunda").string(), ""};
    int verificacoes = 0;
    int conclusoes = 0;
    eventos.verificaCancelamentos = [&] { ++verificacoes; };
    eventos.aoConcluirRaiz = [&] { ++conclusoes; };

    run().processaTodas(true);
    EXPECT_EQ(verificacoes, 0);
    EXPECT_EQ(conclusoes, 2);  // a missing root ends before it

    config.Processamento.DiasCanc = 5;
    run().processaTodas(true);
    // With DiasCanc set, the check runs once per existing root: two times, not three.
    EXPECT_EQ(verificacoes, 2);
}

TEST_F(ProcessamentoPastaTest, AMissingRootWritesItsTwoLinesAndNothingElse) {
    // An empty string, a string of blanks and a path that does not exist all count as a missing
    // root.
    for (const std::string& raizFalta :
         {std::string(), std::string("   "), (pasta / "falta").string()}) {
        SCOPED_TRACE(raizFalta);
        // Each pass writes a stale line first, which shows that the journal is cleared before the
        // missing-root lines are written.
        journal.adiciona("da execução anterior", CorJornal::Padrao, false);
        // A missing root is not a failure: the call still returns true.
        EXPECT_TRUE(run().processaPasta(raizFalta, true, false));
        EXPECT_EQ(journal.textos(), (std::vector<std::string>{
                                        " ",
                                        "Processo iniciado...\r\n",
                                        "Diretório não existe ou não configurado.\r\n",
                                        "\r\nProcesso encerrado...",
                                    }));
    }
    EXPECT_TRUE(oferecidos.empty());
    EXPECT_TRUE(registros().empty());
}

TEST_F(ProcessamentoPastaTest, AFileThatVanishesMidRunIsLoggedAndTheRunGoesOn) {
    pasta.escreve("entrada/a.xml", "<nfe/>");
    pasta.escreve("entrada/b.xml", "<nfe/>");
    pasta.escreve("entrada/c.xml", "<nfe/>");
    aoOferecer = [this](const fs::path& p) {
        // b.xml is deleted while a.xml is offered, so it is in the listing but gone when its turn
        // comes.
        if (p.filename() == "a.xml") fs::remove(raiz / "b.xml");
    };

    EXPECT_TRUE(run().processaPasta(raiz.string(), true, false));

    EXPECT_EQ(oferecidos, (std::vector<std::string>{"a.xml", "c.xml"}));
    // Index 4 follows the three start lines and the line for a.xml, so b.xml is journalled in its
    // own place, in red.
    EXPECT_EQ(journal.linhas.at(4),
              (LinhaJornal{"IGNORADO     - Arquivo      : [ b.xml ]", CorJornal::Vermelho, false}));
    // The log row carries the not-found message with the full path.
    EXPECT_EQ(registros(),
              (std::vector<LinhaLog>{{"Exception >> Arquivo não encontrado: " + emRaiz("b.xml"),
                                      "A", "M", "", emRaiz("b.xml")}}));
}

TEST_F(ProcessamentoPastaTest, ProgressIsShownPerFileAndResetWhenTheRootEnds) {
    for (const char* nome : {"a.xml", "b.xml", "c.xml"}) {
        pasta.escreve(fs::path("entrada") / nome, "<nfe/>");
    }
    std::vector<std::string> contadores;
    std::vector<std::string> estados;
    int recargas = 0;
    eventos.aoAtualizar = [&](const AndamentoPasta& a) {
        // Records each counter text once, skipping repeated updates that carry the same text.
        if (contadores.empty() || contadores.back() != a.contador) contadores.push_back(a.contador);
        // The status is kept only from updates at position 3.
        if (a.posicao == 3) estados.push_back(a.status);
    };
    eventos.aoRecarregar = [&] { ++recargas; };

    run().processaPasta(raiz.string(), true, false);

    // The counter runs from 0/3 up to 3/3 and is reset to 0/0 when the root ends.
    EXPECT_EQ(contadores, (std::vector<std::string>{"0/3", "1/3", "2/3", "3/3", "0/0"}));
    EXPECT_EQ(recargas, 1);
    ASSERT_FALSE(estados.empty());
    // rfind with start position 0 checks for the estimate prefix at the start of the status.
    EXPECT_EQ(estados.front().rfind("Processamento - Tempo estimado : [ ", 0), 0u);
    // After the run, the status is back to the bare text and stopping is no longer offered.
    EXPECT_EQ(run().andamento().status, "Processamento");
    EXPECT_FALSE(run().andamento().podeParar);
}

TEST(TextoEstimativa, ShowsMinutesAndSecondsWithoutWrappingTheHour) {
    using std::chrono::milliseconds;
    EXPECT_EQ(textoEstimativa(milliseconds(0)), "Processamento - Tempo estimado : [ 00:00 ]");
    // 61 999 ms is 61 s once the milliseconds are dropped, which is shown as 01:01.
    EXPECT_EQ(textoEstimativa(milliseconds(61'999)), "Processamento - Tempo estimado : [ 01:01 ]");
    // 3 725 000 ms is 3725 s, or 62 minutes and 5 s, so the minutes go past 59 instead of wrapping
    // into hours.
    EXPECT_EQ(textoEstimativa(milliseconds(3'725'000)),
              "Processamento - Tempo estimado : [ 62:05 ]");
}

}  // namespace
}  // namespace fiscora
