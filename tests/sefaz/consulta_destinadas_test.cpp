// The distribution query by NSU against the test server's sequence of the
// company: the manifest rows, the download folder, the NSU store with its
// one-hour rule, and what a failure leaves behind.

#include "sefaz/consulta_destinadas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "destinadas_teste.h"
#include "intake/arquivos_pasta.h"
#include "sefaz/nsu_empresa.h"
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
    ResultadoDestinadas consulta(OpcoesDestinadas opcoes = {}) {
        ContextoDestinadas c = contexto();
        return consultaDestinadas(c, kEmpresaDestinada, opcoes);
    }

    CursorNSU cursor() { return leCursorNSU(programa.caminho(), kEmpresaDestinada); }

    // The ultNSU of the company's distNSU requests, in order.
    std::vector<std::string> nsusPedidos() {
        std::vector<std::string> r;
        for (const auto& p : servidor.pedidos()) {
            const auto i = p.mensagem.find("<ultNSU>");
            if (i != std::string::npos) r.push_back(p.mensagem.substr(i + 8, 15));
        }
        return r;
    }
};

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
    EXPECT_EQ(r.nsu, "000000000000500");
    EXPECT_FALSE(r.maisDocumentos);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetnm WHERE nr_cnpjd = :c",
                    {{"c", std::string(kEmpresaDestinada)}}),
              500);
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
    EXPECT_EQ(*guardado.naoConsultarAntes, *r.aguardarAte);
    EXPECT_GE(*guardado.naoConsultarAntes, servidor.agora() + 59min);

    // An hour later three more arrived: the next query starts at 500.
    servidor.avancaRelogio(61min);
    acrescentaNotas(3);
    const ResultadoDestinadas seguinte = consulta();
    EXPECT_EQ(seguinte.falhas, 0);
    EXPECT_EQ(seguinte.incluidos, 3);
    EXPECT_EQ(nsusPedidos().back(), "000000000000500");
    EXPECT_EQ(cursor().nsu, "000000000000503");
    EXPECT_EQ(servidor.consumosIndevidos(kEmpresaDestinada), 0);
}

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
    EXPECT_EQ(prompt.erros.size(), 1U);
    EXPECT_EQ(teste::contaRegistrosLog(conexao(), "não enviada"), 1);

    EXPECT_EQ(servidor.consultasDistribuicao(kEmpresaDestinada), enviadas);
    EXPECT_EQ(servidor.consumosIndevidos(kEmpresaDestinada), 0);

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
    const std::string emitente = resumidaAntes.chave.substr(6, 14);
    std::string chaveRuim = nota().chave;
    chaveRuim.back() = chaveRuim.back() == '0' ? '1' : '0';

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
    EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetnm"), 5);
    for (const auto& chave : {resumidaDepois.chave, resumidaAntes.chave}) {
        EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetnm WHERE nr_chave = :c", {{"c", chave}}), 1)
            << chave;
    }
    auto estado = [&](const std::string& chave) {
        const Resultado x = conexao().consulta(
            "SELECT st_nfe, st_manifesto, fg_ciencia FROM snfetnm WHERE nr_chave = :c",
            {{"c", chave}});
        return std::tuple{inteiroDe(x.linhas.at(0)[0]), inteiroDe(x.linhas.at(0)[1]),
                          bytesDe(x.linhas.at(0)[2])};
    };
    EXPECT_EQ(estado(cancelada.chave), std::tuple(std::int64_t{3}, std::int64_t{0}, "N"));
    EXPECT_EQ(estado(ciente.chave), std::tuple(std::int64_t{1}, std::int64_t{4}, "S"));
    EXPECT_EQ(estado(corrigida.chave), std::tuple(std::int64_t{1}, std::int64_t{4}, "S"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetnm WHERE nr_chave = :c", {{"c", desconhecida}}), 0);
    // Nothing of the refused keys reached the disk.
    for (const auto& e : fs::directory_iterator(downloads())) {
        EXPECT_THAT(e.path().filename().string(), ::testing::Not(HasSubstr(chaveRuim)));
    }
    EXPECT_FALSE(fs::exists(programa / (std::string(38, '1') + "-nfe.xml")));
    EXPECT_EQ(getQtdeArquivo(downloads(), "*.xml"), 5);
}

TEST_F(ConsultaDestinadas, OnlyNotesAddressedToTheCompanyAreKeptWhenAskedSo) {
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
    servidor.loteMaximo(2);

    OpcoesDestinadas limitada;
    limitada.limiteLotes = 2;
    const ResultadoDestinadas r = consulta(limitada);
    EXPECT_EQ(servidor.consultasDistribuicao(kEmpresaDestinada), 3);
    EXPECT_TRUE(r.maisDocumentos);
    EXPECT_EQ(cursor().nsu, "000000000000006");
    EXPECT_FALSE(cursor().naoConsultarAntes);

    OpcoesDestinadas especifica;
    especifica.inicio = InicioConsulta::NSUEspecifico;
    especifica.nsuEspecifico = "15";
    const std::size_t antes = servidor.pedidos().size();
    const ResultadoDestinadas uma = consulta(especifica);
    EXPECT_EQ(servidor.pedidos().size(), antes + 1);
    EXPECT_EQ(uma.processados, 1);
    EXPECT_THAT(servidor.pedidos().back().mensagem, HasSubstr("<NSU>000000000000015</NSU>"));
    // The user's starting point is stored, even behind... here ahead of 6.
    EXPECT_EQ(cursor().nsu, "000000000000015");
}

TEST_F(ConsultaDestinadas, TheReQueryWindowAsksAgainForNotesWhoseFullDocumentNeverCame) {
    const auto chaves = acrescentaNotas(3, 1);
    const std::string emitente = chaves[0].substr(6, 14);
    gerador::OpcoesNFe o;
    o.destinatario = kEmpresaDestinada;
    o.itens = 1;
    const auto resumida = gerador.geraNFe(o);
    servidor.acrescentaDocumentos(kEmpresaDestinada,
                                  {{"resNFe_v1.01.xsd", teste::resNFe(resumida.chave, emitente)}});
    acrescentaNotas(2, 1);
    ASSERT_EQ(consulta().falhas, 0);
    EXPECT_EQ(cursor().nsu, "000000000000006");

    servidor.avancaRelogio(2h);
    OpcoesDestinadas automatica;
    automatica.automatico = true;
    ASSERT_EQ(consulta(automatica).falhas, 0);
    // From just before the summary's NSU; the stored NSU does not go back.
    EXPECT_EQ(nsusPedidos().back(), "000000000000003");
    EXPECT_EQ(cursor().nsu, "000000000000006");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetnm"), 6);
}

}  // namespace
}  // namespace fiscora
