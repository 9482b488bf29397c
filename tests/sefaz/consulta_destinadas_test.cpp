// The distribution query by NSU against the test server's sequence of the
// company: the manifest rows, the download folder, the NSU store with its
// one-hour rule, and what a failure leaves behind.

#include "manifesto/consulta_destinadas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "destinadas_teste.h"
#include "intake/arquivos_pasta.h"
#include "manifesto/nsu_empresa.h"
#include "support/registros_log_teste.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using teste::DestinadasTeste;
using teste::DocumentoServido;
using teste::kEmpresaDestinada;
using ::testing::HasSubstr;

class ConsultaDestinadas : public DestinadasTeste {
protected:
    // Each call runs one query for kEmpresaDestinada with the given options.
    ResultadoDestinadas consulta(OpcoesDestinadas opcoes = {}) {
        ContextoDestinadas c = contexto();
        return consultaDestinadas(c, kEmpresaDestinada, opcoes);
    }

    // Reads the stored cursor from the program folder on each call, so checks see what was written
    // to disk.
    CursorNSU cursor() { return leCursorNSU(programa.caminho(), kEmpresaDestinada); }

    // The ultNSU of the company's distNSU requests, in order.
    std::vector<std::string> nsusPedidos() {
        std::vector<std::string> r;
        for (const auto& p : servidor.pedidos()) {
            const auto i = p.mensagem.find("<ultNSU>");
            // Takes the 15 characters after the 8-character tag, e.g. "<ultNSU>000000000000500"
            // gives "000000000000500"; requests by a specific NSU carry no ultNSU and are skipped.
            if (i != std::string::npos) r.push_back(p.mensagem.substr(i + 8, 15));
        }
        return r;
    }
};

// 500 notes against the server's batches of 50 must come in one run, and a later run must pick up
// from the stored NSU.
TEST_F(ConsultaDestinadas, FillsACompanyOf500DocumentsInOneQueryAndTheNextStartsAtTheStoredNSU) {
    const auto chaves = acrescentaNotas(500);

    const ResultadoDestinadas r = consulta();

    EXPECT_EQ(r.falhas, 0) << (r.erros.empty() ? "" : r.erros.front());
    // Ten batches of 50; the last one reaches maxNSU, so no eleventh call.
    EXPECT_EQ(r.lotes, 10);
    EXPECT_EQ(servidor.consultasDistribuicao(kEmpresaDestinada), 10);
    EXPECT_EQ(r.processados, 500);
    EXPECT_EQ(r.incluidos, 500);
    EXPECT_EQ(r.linhas.size(), 500U);
    // The NSU comes back zero-padded to 15 digits.
    EXPECT_EQ(r.nsu, "000000000000500");
    EXPECT_FALSE(r.maisDocumentos);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetnm WHERE nr_cnpjd = :c",
                    {{"c", std::string(kEmpresaDestinada)}}),
              500);
    // The distinct-key count matching the row count shows no key was stored twice.
    EXPECT_EQ(conta("SELECT COUNT(DISTINCT nr_chave) FROM snfetnm"), 500);
    EXPECT_EQ(getQtdeArquivo(downloads(), "*-nfe.xml"), 500);

    // One row looked at whole: what the key and the note say.
    const std::string& chave = chaves[123];
    const Resultado linha = conexao().consulta(
        "SELECT nr_nsu, nr_nota, ds_serie, nr_cnpjd, nr_cnpje, st_manifesto, fg_download, "
        "fg_proc, fg_ciencia, tp_operacao, st_nfe, vr_total FROM snfetnm WHERE nr_chave = :c",
        {{"c", chave}});
    ASSERT_EQ(linha.linhas.size(), 1U);
    const auto& l = linha.linhas[0];
    EXPECT_EQ(inteiroDe(l[0]), 124);
    // Number, series and emitter are read back from the key: substr(25, 9) gives the note number,
    // substr(22, 3) the series with leading zeros dropped by stoi, e.g. "001" gives "1", and
    // substr(6, 14) the emitter CNPJ.
    EXPECT_EQ(inteiroDe(l[1]), std::stoll(chave.substr(25, 9)));
    EXPECT_EQ(bytesDe(l[2]), std::to_string(std::stoi(chave.substr(22, 3))));
    EXPECT_EQ(bytesDe(l[3]), kEmpresaDestinada);
    EXPECT_EQ(bytesDe(l[4]), chave.substr(6, 14));
    EXPECT_EQ(inteiroDe(l[5]), 0);
    EXPECT_EQ(bytesDe(l[6]), "S");  // the full note came
    EXPECT_EQ(bytesDe(l[7]), "N");
    EXPECT_EQ(bytesDe(l[8]), "N");
    EXPECT_EQ(bytesDe(l[9]), "S");
    EXPECT_EQ(inteiroDe(l[10]), 1);
    EXPECT_NE(std::get_if<Decimal>(&l[11]), nullptr);

    // Stored, with the hour the company must now wait.
    const CursorNSU guardado = cursor();
    EXPECT_EQ(guardado.nsu, "000000000000500");
    ASSERT_TRUE(guardado.naoConsultarAntes);
    // The stored wait is the one the result reports, at least 59 minutes past the server's clock.
    EXPECT_EQ(*guardado.naoConsultarAntes, *r.aguardarAte);
    EXPECT_GE(*guardado.naoConsultarAntes, servidor.agora() + 59min);

    // An hour later three more arrived: the next query starts at 500.
    servidor.avancaRelogio(61min);
    acrescentaNotas(3);
    const ResultadoDestinadas seguinte = consulta();
    EXPECT_EQ(seguinte.falhas, 0);
    EXPECT_EQ(seguinte.incluidos, 3);
    // The next distNSU starts at 500, three documents later the cursor is at 503, and the server
    // counted no improper consumption.
    EXPECT_EQ(nsusPedidos().back(), "000000000000500");
    EXPECT_EQ(cursor().nsu, "000000000000503");
    EXPECT_EQ(servidor.consumosIndevidos(kEmpresaDestinada), 0);
}

// After an answer with nothing more, a query within the hour sends nothing and comes back marked
// adiada.
TEST_F(ConsultaDestinadas, TheHourAfterAnAnswerWithNothingMoreSendsNothingAndSaysUntilWhen) {
    acrescentaNotas(2);
    ASSERT_EQ(consulta().falhas, 0);
    const int enviadas = servidor.consultasDistribuicao(kEmpresaDestinada);

    // Interactive: a box that says until when.
    const ResultadoDestinadas interativa = consulta();
    EXPECT_TRUE(interativa.adiada);
    ASSERT_EQ(prompt.erros.size(), 1U);
    EXPECT_THAT(prompt.erros[0], HasSubstr("não enviada"));
    EXPECT_THAT(prompt.erros[0], HasSubstr(kEmpresaDestinada));

    // Unattended: a log row, no box.
    OpcoesDestinadas automatica;
    automatica.automatico = true;
    const ResultadoDestinadas semPessoa = consulta(automatica);
    EXPECT_TRUE(semPessoa.adiada);
    // The automatic run adds no box to the prompt, only one log row.
    EXPECT_EQ(prompt.erros.size(), 1U);
    EXPECT_EQ(teste::contaRegistrosLog(conexao(), "não enviada"), 1);

    // No distNSU left during the postponed hour.
    EXPECT_EQ(servidor.consultasDistribuicao(kEmpresaDestinada), enviadas);
    EXPECT_EQ(servidor.consumosIndevidos(kEmpresaDestinada), 0);

    // One second past the hour is enough to query again.
    servidor.avancaRelogio(60min + 1s);
    EXPECT_FALSE(consulta().adiada);
    EXPECT_EQ(servidor.consumosIndevidos(kEmpresaDestinada), 0);
}

TEST_F(ConsultaDestinadas, AMisuseAnswerBlocksForAnHourAndResumesFromTheNSUItCarries) {
    acrescentaNotas(7);
    ASSERT_EQ(consulta().falhas, 0);
    // The store is lost (another copy of the program, a restored backup):
    // the server still remembers its answer.
    fs::remove(fs::path(programa / "nsu") / (std::string(kEmpresaDestinada) + ".nsu"));

    const ResultadoDestinadas r = consulta();
    EXPECT_EQ(r.falhas, 1);
    // The refusal's code appears in the error, and the cursor takes the NSU the refusal carries,
    // 7, together with an hour's wait.
    EXPECT_THAT(r.erros.at(0), HasSubstr("656"));
    EXPECT_EQ(servidor.consumosIndevidos(kEmpresaDestinada), 1);
    const CursorNSU guardado = cursor();
    EXPECT_EQ(guardado.nsu, "000000000000007");
    ASSERT_TRUE(guardado.naoConsultarAntes);
    EXPECT_GE(*guardado.naoConsultarAntes, servidor.agora() + 59min);

    // Not asked again within the hour, so the block ends by itself.
    EXPECT_TRUE(consulta().adiada);
    servidor.avancaRelogio(61min);
    acrescentaNotas(1);
    const ResultadoDestinadas depois = consulta();
    EXPECT_EQ(depois.falhas, 0);
    EXPECT_EQ(depois.incluidos, 1);
    EXPECT_EQ(nsusPedidos().back(), "000000000000007");
    EXPECT_EQ(servidor.consumosIndevidos(kEmpresaDestinada), 1);
}

// Summaries, full notes and events over one sequence must end as one row per key, with
// cancellation and acknowledgement reflected in its state.
TEST_F(ConsultaDestinadas, SummariesEventsAndFullNotesMakeOneRowPerKeyWithTheirState) {
    auto evento = [](const std::string& chave) {
        gerador::OpcoesEvento o;
        o.chaveNFe = chave;
        return o;
    };
    auto nota = [&](const std::string& destinatario = kEmpresaDestinada) {
        gerador::OpcoesNFe o;
        o.destinatario = destinatario;
        o.itens = 1;
        return gerador.geraNFe(o);
    };
    const auto resumidaDepois = nota();  // full first, its summary later
    const auto resumidaAntes = nota();   // summary first, then the full note
    const auto cancelada = nota();
    const auto ciente = nota();
    const auto corrigida = nota();
    const std::string desconhecida = nota().chave;
    // Every note shares the emitter, read from the key.
    const std::string emitente = resumidaAntes.chave.substr(6, 14);
    std::string chaveRuim = nota().chave;
    // Flipping the last digit between 0 and 1 makes the key fail its check.
    chaveRuim.back() = chaveRuim.back() == '0' ? '1' : '0';

    // List order sets the NSUs: resumidaDepois arrives full before its summary and resumidaAntes
    // after it; ciente and corrigida get a resEvento with code 210210; desconhecida gets only an
    // event; the last two summaries carry keys that must be refused.
    servidor.acrescentaDocumentos(
        kEmpresaDestinada,
        {
            {"procNFe_v4.00.xsd", resumidaDepois.xml},
            {"resNFe_v1.01.xsd", teste::resNFe(resumidaAntes.chave, emitente)},
            {"resNFe_v1.01.xsd", teste::resNFe(resumidaDepois.chave, emitente)},
            {"procNFe_v4.00.xsd", resumidaAntes.xml},
            {"procNFe_v4.00.xsd", cancelada.xml},
            {"procEventoNFe_v1.00.xsd", gerador.geraCancelamento(evento(cancelada.chave)).xml},
            {"procNFe_v4.00.xsd", ciente.xml},
            {"resEvento_v1.01.xsd", teste::resEvento(ciente.chave, "210210")},
            {"procNFe_v4.00.xsd", corrigida.xml},
            {"resEvento_v1.01.xsd", teste::resEvento(corrigida.chave, "210210")},
            // A CC-e is no manifestation: the state stays.
            {"procEventoNFe_v1.00.xsd", gerador.geraCartaCorrecao(evento(corrigida.chave)).xml},
            {"resEvento_v1.01.xsd", teste::resEvento(desconhecida, "110111")},
            {"resNFe_v1.01.xsd", teste::resNFe(chaveRuim, emitente)},
            {"resNFe_v1.01.xsd", teste::resNFe("../../" + std::string(38, '1'), emitente)},
        });

    const ResultadoDestinadas r = consulta();

    EXPECT_EQ(r.falhas, 2);  // the two keys that fail the check
    // Five rows: the two summarised notes, cancelada, ciente and corrigida.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetnm"), 5);
    for (const auto& chave : {resumidaDepois.chave, resumidaAntes.chave}) {
        EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetnm WHERE nr_chave = :c", {{"c", chave}}), 1)
            << chave;
    }
    // Reads st_nfe, st_manifesto and fg_ciencia of the key's single row.
    auto estado = [&](const std::string& chave) {
        const Resultado x = conexao().consulta(
            "SELECT st_nfe, st_manifesto, fg_ciencia FROM snfetnm WHERE nr_chave = :c",
            {{"c", chave}});
        return std::tuple{inteiroDe(x.linhas.at(0)[0]), inteiroDe(x.linhas.at(0)[1]),
                          bytesDe(x.linhas.at(0)[2])};
    };
    // The cancellation sets st_nfe to 3 and leaves st_manifesto at 0, while the resEvento gives
    // ciente and corrigida st_manifesto 4 and fg_ciencia S.
    EXPECT_EQ(estado(cancelada.chave), std::tuple(std::int64_t{3}, std::int64_t{0}, "N"));
    EXPECT_EQ(estado(ciente.chave), std::tuple(std::int64_t{1}, std::int64_t{4}, "S"));
    EXPECT_EQ(estado(corrigida.chave), std::tuple(std::int64_t{1}, std::int64_t{4}, "S"));
    // An event whose key has no row adds none.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetnm WHERE nr_chave = :c", {{"c", desconhecida}}), 0);
    // Nothing of the refused keys reached the disk.
    for (const auto& e : fs::directory_iterator(downloads())) {
        EXPECT_THAT(e.path().filename().string(), ::testing::Not(HasSubstr(chaveRuim)));
    }
    // The download folder sits at tmp/downloads inside the program folder, so "../../" from it
    // would land in the program folder; no file may appear there.
    EXPECT_FALSE(fs::exists(programa / (std::string(38, '1') + "-nfe.xml")));
    // The five full notes, and the cancellation and the CC-e sent whole,
    // for the folder run to file.
    EXPECT_EQ(getQtdeArquivo(downloads(), "*-nfe.xml"), 5);
    EXPECT_EQ(getQtdeArquivo(downloads(), cancelada.chave + "-110111-*-procEventoNFe.xml"), 1);
    EXPECT_EQ(getQtdeArquivo(downloads(), corrigida.chave + "-110110-*-procEventoNFe.xml"), 1);
    // Seven XMLs: the five notes and the two events; summaries and resEvento leave no file.
    EXPECT_EQ(getQtdeArquivo(downloads(), "*.xml"), 7);
}

TEST_F(ConsultaDestinadas, OnlyNotesAddressedToTheCompanyAreKeptWhenAskedSo) {
    // With ManifestoSoDest set, a note addressed to another CNPJ leaves neither a row nor a file,
    // while the company's own notes are kept.
    config.Processamento.ManifestoSoDest = true;
    gerador::OpcoesNFe outra;
    outra.destinatario = "99888777000161";
    outra.itens = 1;
    const auto alheia = gerador.geraNFe(outra);
    servidor.acrescentaDocumentos(kEmpresaDestinada, {{"procNFe_v4.00.xsd", alheia.xml}});
    const auto nossas = acrescentaNotas(2, 1);

    const ResultadoDestinadas r = consulta();

    EXPECT_EQ(r.incluidos, 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetnm WHERE nr_chave = :c", {{"c", alheia.chave}}), 0);
    EXPECT_FALSE(fs::exists(downloads() / (alheia.chave + "-nfe.xml")));
    EXPECT_TRUE(fs::exists(downloads() / (nossas[0] + "-nfe.xml")));
}

TEST_F(ConsultaDestinadas, ABatchThatCannotReachTheDiskLeavesTheNSUWhereItWas) {
    acrescentaNotas(60);
    // The download folder cannot be made: a file holds its name.
    programa.escreve("tmp/downloads", "");

    const ResultadoDestinadas r = consulta();
    EXPECT_GE(r.falhas, 1);
    // The NSU stays at "0" with no wait, so nothing of the failed batch is skipped; once the file
    // is removed, a new run fetches all 60 again.
    EXPECT_EQ(cursor().nsu, "0");
    EXPECT_FALSE(cursor().naoConsultarAntes);

    fs::remove(downloads());
    const ResultadoDestinadas depois = consulta();
    EXPECT_EQ(depois.falhas, 0);
    EXPECT_EQ(getQtdeArquivo(downloads(), "*-nfe.xml"), 60);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetnm"), 60);
    EXPECT_EQ(cursor().nsu, "000000000000060");
}

TEST_F(ConsultaDestinadas, BatchLimitAndSpecificNSUBoundTheCalls) {
    acrescentaNotas(20, 1);
    // The server hands out at most two documents per batch.
    servidor.loteMaximo(2);

    OpcoesDestinadas limitada;
    limitada.limiteLotes = 2;
    const ResultadoDestinadas r = consulta(limitada);
    // With limiteLotes 2 the run made three calls and stopped at NSU 6, with documents left and no
    // wait stored.
    EXPECT_EQ(servidor.consultasDistribuicao(kEmpresaDestinada), 3);
    EXPECT_TRUE(r.maisDocumentos);
    EXPECT_EQ(cursor().nsu, "000000000000006");
    EXPECT_FALSE(cursor().naoConsultarAntes);

    OpcoesDestinadas especifica;
    especifica.inicio = InicioConsulta::NSUEspecifico;
    especifica.nsuEspecifico = "15";
    const std::size_t antes = servidor.pedidos().size();
    // The unpadded "15" goes out padded to 15 digits in <NSU>, in a single request that returns
    // one document.
    const ResultadoDestinadas uma = consulta(especifica);
    EXPECT_EQ(servidor.pedidos().size(), antes + 1);
    EXPECT_EQ(uma.processados, 1);
    EXPECT_THAT(servidor.pedidos().back().mensagem, HasSubstr("<NSU>000000000000015</NSU>"));
    // The user's starting point is stored, even behind... here ahead of 6.
    EXPECT_EQ(cursor().nsu, "000000000000015");
}

TEST_F(ConsultaDestinadas, ANoteWhoseFullDocumentNeverCameIsAskedForByKeyNotByWindingTheNSUBack) {
    acrescentaNotas(30, 1);
    gerador::OpcoesNFe o;
    o.destinatario = kEmpresaDestinada;
    o.itens = 1;
    const auto resumida = gerador.geraNFe(o);
    servidor.acrescentaDocumentos(
        kEmpresaDestinada,
        {{"resNFe_v1.01.xsd", teste::resNFe(resumida.chave, resumida.chave.substr(6, 14))}});
    // The summary sits at NSU 31, between 30 and 29 full notes, so the cursor ends at 60.
    acrescentaNotas(29, 1);
    OpcoesDestinadas automatica;
    automatica.automatico = true;
    ASSERT_EQ(consulta(automatica).falhas, 0);
    EXPECT_EQ(cursor().nsu, "000000000000060");
    // The company gave its awareness; SEFAZ would hand the full note out
    // under a later NSU, and to a query by its key.
    conexao().executa("UPDATE snfetnm SET fg_ciencia = 'S', st_manifesto = 4 WHERE nr_chave = :c",
                      {{"c", resumida.chave}});
    // From now on the server also answers a query by this key with the full note.
    servidor.documentosDaChave(kEmpresaDestinada, resumida.chave,
                               {{"procNFe_v4.00.xsd", resumida.xml}});
    const std::size_t pedidosAntes = nsusPedidos().size();

    // Two hours on, any wait from the last answer has passed.
    servidor.avancaRelogio(2h);
    const ResultadoDestinadas r = consulta(automatica);

    EXPECT_EQ(r.falhas, 0) << (r.erros.empty() ? "" : r.erros.front());
    // One distNSU from the stored NSU, never behind it, and one query by key.
    ASSERT_EQ(nsusPedidos().size(), pedidosAntes + 1);
    EXPECT_EQ(nsusPedidos().back(), "000000000000060");
    EXPECT_EQ(servidor.consultasAvulsas(kEmpresaDestinada), 1);
    EXPECT_EQ(r.buscasPorChave, 1);
    EXPECT_EQ(r.processados, 1);
    EXPECT_TRUE(fs::exists(downloads() / (resumida.chave + "-nfe.xml")));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetnm WHERE nr_chave = :c AND fg_download = 'S'",
                    {{"c", resumida.chave}}),
              1);
    // The query by key leaves the cursor at 60.
    EXPECT_EQ(cursor().nsu, "000000000000060");
    EXPECT_EQ(servidor.consumosIndevidos(kEmpresaDestinada), 0);

    // Downloaded now: not asked for again.
    servidor.avancaRelogio(2h);
    ASSERT_EQ(consulta(automatica).falhas, 0);
    EXPECT_EQ(servidor.consultasAvulsas(kEmpresaDestinada), 1);
}

TEST_F(ConsultaDestinadas, QueriesByKeyStayWithinAFewPerRunAndTwentyAnHour) {
    std::vector<DocumentoServido> resumos;
    std::vector<std::pair<std::string, std::string>> completas;  // key, full note
    // Twenty-five notes are served only as summaries; their full XML is kept aside to be served by
    // key later.
    for (int i = 0; i < 25; ++i) {
        gerador::OpcoesNFe o;
        o.destinatario = kEmpresaDestinada;
        o.itens = 1;
        auto d = gerador.geraNFe(o);
        resumos.push_back({"resNFe_v1.01.xsd", teste::resNFe(d.chave, d.chave.substr(6, 14))});
        completas.emplace_back(d.chave, std::move(d.xml));
    }
    servidor.acrescentaDocumentos(kEmpresaDestinada, std::move(resumos));
    // Fifty full notes follow at NSUs 26 to 75; with batches of 25 and one call a run, the first
    // run takes exactly the summaries.
    acrescentaNotas(50, 1);
    servidor.loteMaximo(25);
    OpcoesDestinadas opcoes;
    opcoes.automatico = true;
    opcoes.maximoConsultas = 1;  // one batch a run, so the runs follow one another
    opcoes.maximoBuscas = 15;

    ASSERT_EQ(consulta(opcoes).falhas, 0);  // the 25 summaries
    // Every row is marked as acknowledged before the queries by key.
    conexao().executa("UPDATE snfetnm SET fg_ciencia = 'S', st_manifesto = 4");
    for (auto& [chave, xml] : completas) {
        servidor.documentosDaChave(kEmpresaDestinada, chave, {{"procNFe_v4.00.xsd", xml}});
    }
    auto baixadas = [&] {
        // Rows with NSU up to 25 are the summarised notes, so this counts how many got their full
        // note.
        return conta("SELECT COUNT(*) FROM snfetnm WHERE fg_download = 'S' AND nr_nsu <= 25");
    };

    EXPECT_EQ(consulta(opcoes).buscasPorChave, 15);  // the run's cap
    EXPECT_EQ(consulta(opcoes).buscasPorChave, 5);   // what the hour has left
    // Twenty queries by key in the hour: 15 from the run's cap and 5 that the hour left.
    EXPECT_EQ(servidor.consultasAvulsas(kEmpresaDestinada), 20);
    EXPECT_EQ(baixadas(), 20);

    // After 61 minutes the hourly count starts over and the last five notes come.
    servidor.avancaRelogio(61min);
    const ResultadoDestinadas depois = consulta(opcoes);
    EXPECT_EQ(depois.falhas, 0) << (depois.erros.empty() ? "" : depois.erros.front());
    EXPECT_EQ(depois.buscasPorChave, 5);
    EXPECT_EQ(baixadas(), 25);
    EXPECT_EQ(servidor.consumosIndevidos(kEmpresaDestinada), 0);
}

TEST_F(ConsultaDestinadas, AnAnswerThatDoesNotMoveTheNSUForwardEndsTheRunWithALogRow) {
    acrescentaNotas(3, 1);
    ASSERT_EQ(consulta().falhas, 0);
    servidor.avancaRelogio(2h);
    // From now on the server answers without moving the NSU.
    servidor.estagna(kEmpresaDestinada);
    const int antes = servidor.consultasDistribuicao(kEmpresaDestinada);

    const ResultadoDestinadas r = consulta();

    // Exactly one call, then the run ends with one failure and one log row, the cursor stays at 3
    // and no wait is stored.
    EXPECT_EQ(servidor.consultasDistribuicao(kEmpresaDestinada), antes + 1);
    EXPECT_EQ(r.falhas, 1);
    EXPECT_THAT(r.erros.at(0), HasSubstr("sem avançar o NSU"));
    EXPECT_EQ(teste::contaRegistrosLog(conexao(), "sem avançar o NSU"), 1);
    EXPECT_EQ(cursor().nsu, "000000000000003");
    EXPECT_FALSE(cursor().naoConsultarAntes);
}

TEST_F(ConsultaDestinadas, TheCallsOfOneRunStopAtTheCeilingAndTheNextRunGoesOn) {
    acrescentaNotas(10, 1);
    servidor.loteMaximo(2);
    OpcoesDestinadas opcoes;
    opcoes.maximoConsultas = 3;

    const ResultadoDestinadas r = consulta(opcoes);
    // Batches of 2 and a ceiling of 3 calls stop the run at NSU 6 with documents left, log the
    // ceiling and store no wait; the next run takes the remaining 4, up to 10.
    EXPECT_EQ(servidor.consultasDistribuicao(kEmpresaDestinada), 3);
    EXPECT_EQ(r.falhas, 0);
    EXPECT_TRUE(r.maisDocumentos);
    EXPECT_EQ(cursor().nsu, "000000000000006");
    EXPECT_FALSE(cursor().naoConsultarAntes);
    EXPECT_EQ(teste::contaRegistrosLog(conexao(), "encerrada após 3 consultas"), 1);

    const ResultadoDestinadas seguinte = consulta(opcoes);
    EXPECT_EQ(seguinte.incluidos, 4);
    EXPECT_EQ(cursor().nsu, "000000000000010");
    EXPECT_EQ(servidor.consumosIndevidos(kEmpresaDestinada), 0);
}

TEST_F(ConsultaDestinadas, AWaitMoreThanAnHourAheadIsCappedAtAnHourFromNow) {
    acrescentaNotas(1, 1);
    CursorNSU adiantado;
    adiantado.nsu = "0";
    adiantado.naoConsultarAntes = servidor.agora() + 5h;  // the clock was moved back
    gravaCursorNSU(programa.caminho(), kEmpresaDestinada, adiantado);

    const ResultadoDestinadas r = consulta();
    EXPECT_TRUE(r.adiada);
    ASSERT_TRUE(r.aguardarAte);
    // The wait is cut to at most an hour from the server's now and stored that way, so after 61
    // minutes the query runs and takes the note.
    EXPECT_LE(*r.aguardarAte, servidor.agora() + 1h);
    EXPECT_EQ(cursor().naoConsultarAntes, r.aguardarAte);

    servidor.avancaRelogio(61min);
    const ResultadoDestinadas depois = consulta();
    EXPECT_FALSE(depois.adiada);
    EXPECT_EQ(depois.incluidos, 1);
}

TEST_F(ConsultaDestinadas, ADocumentWithAnUnreadableNSUGetsALogRow) {
    gerador::OpcoesNFe o;
    o.destinatario = kEmpresaDestinada;
    o.itens = 1;
    const auto torta = gerador.geraNFe(o);
    // The third field sets the NSU the server reports for this document, here one with a letter in
    // it.
    servidor.acrescentaDocumentos(kEmpresaDestinada,
                                  {{"procNFe_v4.00.xsd", torta.xml, "00000000000x002"}});
    const auto chaves = acrescentaNotas(1, 1);

    const ResultadoDestinadas r = consulta();

    // The unreadable NSU costs one log row and one failure; the other document is still stored and
    // the cursor moves to 2.
    EXPECT_EQ(teste::contaRegistrosLog(conexao(), "NSU ilegível"), 1);
    EXPECT_EQ(r.falhas, 1);
    // The other document is taken, the NSU goes on.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetnm WHERE nr_chave = :c", {{"c", chaves[0]}}), 1);
    EXPECT_EQ(cursor().nsu, "000000000000002");
}

}  // namespace
}  // namespace fiscora
