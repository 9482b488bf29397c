// The windows of the recipient side: the query options, the batches of a
// query, the instability notice with its manual, the events being sent and
// the ERP's requests being answered.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "support/pasta_temporaria.h"
#include "ui/janelas_sefaz/janela_envio_eventos.h"
#include "ui/janelas_sefaz/janela_instabilidade_sefaz.h"
#include "ui/janelas_sefaz/janela_integracao_erp.h"
#include "ui/janelas_sefaz/janela_lotes_distribuicao.h"
#include "ui/janelas_sefaz/janela_opcoes_distribuicao.h"

namespace fiscora {
namespace {

// The stored last NSU arrives padded to fifteen digits and the field shows it without leading
// zeros. The dialog starts on "from the last NSU", with the specific-NSU field disabled. opcoes()
// yields a value only when the chosen start is complete.
TEST(JanelasManifesto, TheQueryOptionsGiveTheChosenStartAndRefuseAMalformedNSU) {
    JanelaOpcoesDistribuicao d("000000000000420", false);
    EXPECT_EQ(d.edtUltimoNSU().text(), QStringLiteral("420"));
    ASSERT_TRUE(d.opcoes());
    EXPECT_EQ(d.opcoes()->inicio, InicioConsulta::UltimoNSU);
    EXPECT_FALSE(d.edtNSU().isEnabled());

    d.rbTresMeses().setChecked(true);
    EXPECT_EQ(d.opcoes()->inicio, InicioConsulta::Ultimos3Meses);

    // Choosing the specific start enables the field, but opcoes() stays empty while the field is
    // blank. Once "77" is typed, the NSU is carried exactly as typed, without padding.
    d.rbEspecifico().setChecked(true);
    EXPECT_TRUE(d.edtNSU().isEnabled());
    EXPECT_FALSE(d.opcoes());  // nothing typed
    d.edtNSU().setText(QStringLiteral("77"));
    ASSERT_TRUE(d.opcoes());
    EXPECT_EQ(d.opcoes()->inicio, InicioConsulta::NSUEspecifico);
    EXPECT_EQ(d.opcoes()->nsuEspecifico, "77");
}

// Each iniciaLote adds one row marked "Processando..." in column 2 and shows the maximum NSU
// trimmed of zeros. The matching concluiLote rewrites that same row instead of adding another,
// which is why two batches leave exactly two rows.
TEST(JanelasManifesto, TheBatchWindowWritesOneLinePerBatchAndStopsOnInterromper) {
    JanelaLotesDistribuicao j;
    j.iniciaLote(1, "000000000000120", 50);
    EXPECT_EQ(j.grade().item(0, 2)->text(), QStringLiteral("Processando..."));
    EXPECT_EQ(j.lblLote().text(), QStringLiteral("Processando lote 1"));
    EXPECT_EQ(j.edtMaxNSU().text(), QStringLiteral("120"));
    // Batch 1 reports 50 processed and 48 included, which becomes the counts text in column 2. The
    // returned NSU is trimmed to "50" in column 3. A batch with zero documents gets the "none
    // found" text instead.
    j.concluiLote(50, 48, "000000000000050", "13/12/2026");
    j.iniciaLote(2, "000000000000120", 0);
    j.concluiLote(0, 0, "000000000000120", "");
    ASSERT_EQ(j.grade().rowCount(), 2);
    EXPECT_EQ(j.grade().item(0, 2)->text(),
              QStringLiteral("50 documento(s) processado(s) - 48 documento(s) incluido(s)"));
    EXPECT_EQ(j.grade().item(0, 3)->text(), QStringLiteral("50"));
    EXPECT_EQ(j.grade().item(1, 2)->text(),
              QStringLiteral("Nenhum documento encontrado nesse lote"));

    // Close stays disabled while batches run. Interromper only raises the shared atomic flag and
    // relabels itself to "Aguarde..". The interrupted label and the enabled Close appear only
    // after encerra(true).
    EXPECT_FALSE(j.btnFechar().isEnabled());
    j.btnInterromper().click();
    EXPECT_TRUE(j.parar().load());
    EXPECT_EQ(j.btnInterromper().text(), QStringLiteral("Aguarde.."));
    j.encerra(true);
    EXPECT_EQ(j.lblLote().text(), QStringLiteral("Processo interrompido"));
    EXPECT_TRUE(j.btnFechar().isEnabled());
}

// Without any manual in the folder, the link is hidden, the "no manual" label shows, and the
// message passed in fills the memo unchanged.
TEST(JanelasManifesto, TheInstabilityNoticeLinksTheManualBesideTheProgramOrSaysItIsMissing) {
    teste::PastaTemporaria pasta;
    {
        JanelaInstabilidadeSefaz sem(pasta.caminho(), QStringLiteral("656 - Consumo indevido"));
        EXPECT_TRUE(sem.lblLink().isHidden());
        EXPECT_FALSE(sem.lblSemManual().isHidden());
        EXPECT_EQ(sem.memInformacoes().toPlainText(), QStringLiteral("656 - Consumo indevido"));
    }
    pasta.escreve("manual-xml.html", "<html></html>");
    EXPECT_EQ(JanelaInstabilidadeSefaz::manual(pasta.caminho()), pasta / "manual-xml.html");
    // Once both files exist, manual() returns the PDF over the HTML, and the window built
    // afterwards links that PDF.
    pasta.escreve("manual-xml.pdf", "%PDF-1.4");
    EXPECT_EQ(JanelaInstabilidadeSefaz::manual(pasta.caminho()), pasta / "manual-xml.pdf");
    JanelaInstabilidadeSefaz com(pasta.caminho(), QString());
    EXPECT_FALSE(com.lblLink().isHidden());
    EXPECT_TRUE(com.lblSemManual().isHidden());
    EXPECT_TRUE(com.lblLink().text().contains(QStringLiteral("manual-xml.pdf")));
}

// The window is built for two events. Each resultado adds one row and moves the bar by one, so one
// result gives a value of 1. After Interromper, encerra reports "Processo encerrado" and disables
// the button so it cannot be pressed twice.
TEST(JanelasManifesto, TheEventsWindowAdvancesPerResultAndEndsWithoutInterromper) {
    JanelaEnvioEventos j(QStringLiteral("Ciência da emissão"), 2);
    j.status("Enviando evento ao SEFAZ : Lote - 1");
    j.resultado("43260311222333000181550010000001011000001010", "Evento registrado");
    EXPECT_EQ(j.grade().rowCount(), 1);
    EXPECT_EQ(j.barra().value(), 1);
    EXPECT_EQ(j.lblStatus().text(), QStringLiteral("Enviando evento ao SEFAZ : Lote - 1"));
    j.btnInterromper().click();
    EXPECT_TRUE(j.parar().load());
    j.encerra();
    EXPECT_EQ(j.lblStatus().text(), QStringLiteral("Processo encerrado"));
    EXPECT_FALSE(j.btnInterromper().isEnabled());
}

// The start button is hidden because iniciaFila both fills the grid and shows the window. Column 5
// holds "999" while a request is unanswered.
TEST(JanelasManifesto, TheIntegrationWindowNamesEachEventAndWritesWhatSefazAnswered) {
    JanelaIntegracaoErp j;
    EXPECT_TRUE(j.findChild<QPushButton*>(QStringLiteral("btnIniciar"))->isHidden());
    std::vector<PedidoIntegracao> pedidos;
    // The codes go in as 1, 3, 2, 4, so the rows keep the queue's order. The expected names below
    // match codes 1, 3, 2 and 4 in that order.
    for (int evento : {1, 3, 2, 4}) {
        PedidoIntegracao p;
        p.id = 10 + evento;
        p.chave = "3526";
        p.evento = evento;
        p.orgao = 91;
        pedidos.push_back(p);
    }
    j.iniciaFila(pedidos);
    EXPECT_TRUE(j.isVisible());
    ASSERT_EQ(j.grade().rowCount(), 4);
    const QStringList nomes = {
        QStringLiteral("Confirmação da op."), QStringLiteral("Op. Não Realizada"),
        QStringLiteral("Desconhecimento da op."), QStringLiteral("Ciência da operação")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(j.grade().item(i, 3)->text(), nomes[i]) << i;
        EXPECT_EQ(j.grade().item(i, 5)->text(), QStringLiteral("999")) << i;
    }

    // A returned status replaces "999" in column 5. std::nullopt leaves the request pending but
    // still writes the message to column 7. The bar advances for both, reaching 2.
    j.concluiPedido(0, 135, "Evento registrado e vinculado a NF-e");
    j.concluiPedido(1, std::nullopt, "sem resposta");
    EXPECT_EQ(j.grade().item(0, 5)->text(), QStringLiteral("135"));
    EXPECT_EQ(j.grade().item(0, 7)->text(), QStringLiteral("Evento registrado e vinculado a NF-e"));
    EXPECT_EQ(j.grade().item(1, 5)->text(), QStringLiteral("999")) << "still pending";
    EXPECT_EQ(j.grade().item(1, 7)->text(), QStringLiteral("sem resposta"));
    EXPECT_EQ(j.barra().value(), 2);

    j.encerraFila();
    EXPECT_FALSE(j.isVisible());
}

}  // namespace
}  // namespace fiscora
