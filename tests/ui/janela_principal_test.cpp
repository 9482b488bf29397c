// The main window against a real installation: an embedded database filled
// by the processing page's own folder run with generated documents, then
// every store's grid, the filter row, the footer, the status texts and
// colours, the event-log page and the commands not in this version.

#include "ui/janela_principal/janela_principal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <memory>
#include <set>

#include "app/modulo_dados.h"
#include "app/trava_manifesto.h"
#include "consulta/formatos.h"
#include "core/datas.h"
#include "db/registro_eventos.h"
#include "gerador_documentos.h"
#include "support/pasta_temporaria.h"
#include "support/prompt_gravado.h"
#include "support/registros_log_teste.h"
#include "ui/comum/prompt_janela.h"
#include "ui/dialogos/janela_opcoes_processamento.h"
#include "ui/faixa/faixa.h"
#include "ui/grade/grade.h"
#include "ui/grade/seletor_colunas.h"
#include "ui/janela_principal/barra_rolante.h"
#include "ui/paginas/pagina_processamento.h"
#include "ui/paginas/pagina_registros.h"

namespace fiscora {
namespace {

using teste::PastaTemporaria;

// kPropria is also written as CNPJ0 into the installation's configuration; the grids later show
// three notes addressed to it among entries and two it issues among exits.
constexpr const char* kPropria = "11222333000181";
constexpr const char* kFornecedor = "22333444000155";
constexpr const char* kCliente = "33444555000166";

// One message box as the prompt's executor saw it, title and text.
struct Caixa {
    QString titulo;
    QString texto;
};

// One installation for the whole suite: starting the window and filing the
// documents is the expensive part; each test reads it or changes only rows
// of its own.
class JanelaPrincipalTeste : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the window goes before the prompt and the data
    // module it was built from, and the folder goes last.
    struct Ambiente {
        PastaTemporaria pasta;
        std::unique_ptr<ModuloDados> dm;
        PromptJanela prompt;
        std::unique_ptr<JanelaPrincipal> janela;
        std::vector<Caixa> caixas;
        // Answer given to every message box; the test that sets No puts it back to Yes.
        QMessageBox::StandardButton resposta = QMessageBox::Yes;
        std::vector<std::uint32_t> numerosEntrada;
    };
    // Created in SetUpTestSuite and shared by every test, so a test that changes rows must restore
    // them, as several do at their end.
    static inline Ambiente* amb = nullptr;

    static void SetUpTestSuite() {
        amb = new Ambiente;
        // The Firebird database is created empty inside the temporary folder, and the
        // configuration written next points the installation at it.
        const auto banco = amb->pasta / "FISCORA.FDB";
        Conexao::criaBancoFirebird(banco.string(), "SYSDBA", "");
        // The configuration supplies the two colours checked later (yellow and red), the tmp
        // folder, the own company as CNPJ0 and the database.
        teste::preparaInstalacao(amb->pasta,
                                 std::string("[Opcoes]\nCORNFENV=clYellow\nCORNFECN=clRed\n") +
                                     "[Processamento]\nDirTemp=" + (amb->pasta / "tmp").string() +
                                     "\n[Empresas]\nCNPJ0=" + kPropria +
                                     "\nRazao0=Empresa Propria\n[SEFAZ]\nUF=SP\n[DB]\nDatabase=" +
                                     banco.string() + "\nUser=SYSDBA\n");
        // Order matters in the executor: the processing options dialog is accepted before the
        // message-box check, any other non-message dialog is rejected, and message boxes are
        // recorded and answered with resposta.
        amb->prompt.defineExecutor([](QDialog& d) {
            auto* box = qobject_cast<QMessageBox*>(&d);
            // The processing options are confirmed as they stand.
            if (qobject_cast<JanelaOpcoesProcessamento*>(&d) != nullptr)
                return static_cast<int>(QDialog::Accepted);
            if (box == nullptr) return static_cast<int>(QDialog::Rejected);
            amb->caixas.push_back({box->windowTitle(), box->text()});
            return static_cast<int>(amb->resposta);
        });
        // The data module gets the installation folder prepared above; the window is built from it
        // and the prompt, and inicia must succeed before anything else runs.
        amb->dm = std::make_unique<ModuloDados>("/opt/fiscora/FiscoraT", amb->pasta.caminho());
        amb->dm->Usuario = "MARVANE";
        amb->janela = std::make_unique<JanelaPrincipal>(*amb->dm, amb->prompt);
        ASSERT_TRUE(amb->janela->inicia());
        amb->janela->show();
        QApplication::processEvents();

        // The documents, issued today, filed by the processing page itself.
        gerador::GeradorDocumentos gerador(7);
        const auto hoje_ = hoje();
        std::vector<std::string> chavesEntrada;
        // 1103 makes the filter text 110 later match exactly one of the three entry numbers.
        for (std::uint32_t numero : {101U, 102U, 1103U}) {
            gerador::OpcoesNFe o;
            o.cnpjEmitente = kFornecedor;
            o.destinatario = kPropria;
            o.numero = numero;
            o.emissao = hoje_;
            o.tipoOperacao = '1';
            const auto doc = gerador.geraNFe(o);
            chavesEntrada.push_back(doc.chave);
            amb->numerosEntrada.push_back(numero);
            amb->pasta.escreve("entrada/nfe" + std::to_string(numero) + ".xml", doc.xml);
        }
        for (std::uint32_t numero : {201U, 202U}) {
            gerador::OpcoesNFe o;
            o.cnpjEmitente = kPropria;
            o.destinatario = kCliente;
            o.numero = numero;
            o.emissao = hoje_;
            amb->pasta.escreve("entrada/saida" + std::to_string(numero) + ".xml",
                               gerador.geraNFe(o).xml);
        }
        gerador::OpcoesCTe c;
        // The CT-e carries the first two entry notes, 101 and 102, which its grid later lists
        // under NOTAS.
        c.chavesNFe = {chavesEntrada[0], chavesEntrada[1]};
        c.cnpjDestinatario = kPropria;
        c.emissao = hoje_;
        amb->pasta.escreve("entrada/cte.xml", gerador.geraCTe(c).xml);
        // A file holding no recognised document, which the run counts as not recognised.
        amb->pasta.escreve("entrada/lixo.xml", "<nada/>");

        // The run is started through the processing page's own folder field and button; the tests
        // read its outcome without waiting for it.
        PaginaProcessamento* proc = amb->janela->paginaProcessamento();
        proc->edtDirProc().setCurrentText(
            QString::fromStdString((amb->pasta / "entrada").string()));
        proc->btnProcArq().trigger();
    }

    static void TearDownTestSuite() {
        delete amb;
        amb = nullptr;
    }

    JanelaPrincipal& janela() { return *amb->janela; }
    Conexao& conexao() { return *amb->dm->conexao; }

    // Pending events run after the tab switch and before the grid lookup; the returned grid
    // belongs to the window.
    Grade& abre(const QString& aba, const std::string& grade) {
        janela().faixa().selecionaAba(aba);
        QApplication::processEvents();
        return *janela().grade(grade);
    }

    // Types into a column's filter cell and waits for the search it starts.
    void digita(Grade& g, const std::string& campo, const QString& texto, int linhasEsperadas) {
        // The filter command is triggered only while the filter row is hidden, so a row already
        // shown is left open.
        if (!g.filtroVisivel()) janela().comando(QStringLiteral("btnToolsFiltro"))->trigger();
        auto* editor = qobject_cast<QLineEdit*>(g.editorFiltro(g.definicao().indice(campo)));
        ASSERT_NE(editor, nullptr) << campo;
        ASSERT_TRUE(editor->isVisible());
        editor->clear();
        // Characters are typed one by one, as a user would, and the wait polls the row count until
        // the search they start reaches the expected number or times out, reporting the last count
        // seen.
        QTest::keyClicks(editor, texto);
        EXPECT_TRUE(QTest::qWaitFor([&] { return g.modelo().rowCount() == linhasEsperadas; }))
            << campo << " '" << texto.toStdString() << "': " << g.modelo().rowCount();
    }

    // Reads a cell's display text by field name, through the grid definition's column index.
    static QString celula(Grade& g, int linha, const std::string& campo) {
        return g.modelo().texto(linha, g.definicao().indice(campo));
    }
};

TEST_F(JanelaPrincipalTeste, TheFolderRunFiledEveryDocumentAndJournalledIt) {
    PaginaProcessamento* proc = janela().paginaProcessamento();
    const QString journal = proc->mSaida().toPlainText();
    // Five NF-e: three entry notes and two issued by the own company.
    EXPECT_EQ(journal.count(QStringLiteral("PROCESSADO   - NF-e         : [ ")), 5)
        << journal.toStdString();
    EXPECT_EQ(journal.count(QStringLiteral("PROCESSADO   - CT-e         : [ ")), 1);
    EXPECT_TRUE(journal.contains(QStringLiteral("IGNORADO     - Arquivo      : [ lixo.xml ]")));
    EXPECT_TRUE(journal.contains(QStringLiteral("Processo encerrado...")));
    // The journal ends with the run's tally, as the console prints it, and
    // the counter and the bar show the files handled, no busy animation.
    EXPECT_TRUE(journal.trimmed().endsWith(QString::fromUtf8(
        "7 arquivo(s): 6 processado(s), 0 já existente(s), 1 não reconhecido(s), 0 com erro.")))
        << journal.toStdString();
    // Seven files were in the folder: five NF-e and the CT-e processed, lixo.xml not recognised;
    // the counter, the bar at 7 of 7 and the buttons show the run has ended.
    EXPECT_EQ(proc->lblArqProc().text(), "7/7");
    EXPECT_EQ(proc->prgrsbrArqProc().maximum(), 7);
    EXPECT_EQ(proc->prgrsbrArqProc().value(), 7);
    EXPECT_TRUE(proc->btnProcArq().isEnabled());
    EXPECT_FALSE(proc->btnStopProcFolder().isEnabled());
    EXPECT_TRUE(janela().faixa().abas().isEnabled());
}

TEST_F(JanelaPrincipalTeste, TheRibbonKeepsItsTabsInOrder) {
    EXPECT_EQ(
        janela().faixa().nomesAbas(),
        QStringList({"Entidades", "NF-e", "CT-e", "S@T/NFC-e", "Manifesto (MD-e)", "Processamento",
                     "Mensagens", "Gerencial", "Registros", "Backup", "Fiscora"}));
    // The S@T/NFC-e tab keeps its place in the order but is hidden, while the page control still
    // counts all eleven pages.
    EXPECT_FALSE(janela().faixa().abaVisivel(QStringLiteral("S@T/NFC-e")));
    EXPECT_EQ(janela().pgCtrlProc().count(), 11);
}

TEST_F(JanelaPrincipalTeste, CommandsNotInThisVersionAreDisabledAndSaySo) {
    const char* indisponiveis[] = {
        "btnExportaSAT",
    };
    for (const char* nome : indisponiveis) {
        QAction* a = janela().comando(QString::fromUtf8(nome));
        ASSERT_NE(a, nullptr) << nome;
        EXPECT_FALSE(a->isEnabled()) << nome;
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(kIndisponivel)) << nome;
    }
    // Every command in this list must exist and be enabled.
    for (const char* nome : {"btnPesqT",
                             "btnConsultaCNPJ",
                             "btnGrafico",
                             "btnAnalisaXML",
                             "btnItensNFe",
                             "btnCFOP",
                             "btnItensSAT",
                             "btnDANFe",
                             "btnDACTe",
                             "btnPesqN",
                             "btnPesquisarCTe",
                             "btnProcArq",
                             "btnRecebeEmail",
                             "btnEliminaL",
                             "btnPesqM",
                             "btnLimparFiltroM",
                             "btnEliminaM",
                             "btnParametros",
                             "btnSituacaoR",
                             "btnToolsFiltro",
                             "btnToolsAgrupar",
                             "btnConsultarNFe",
                             "btnVisualizaNFeProtocolo",
                             "btnVisualizaCTeProtocolo",
                             "btnPesqManifesto",
                             "btnManifestaNFeCiência da emissão",
                             "btnExportaTabelaExcel",
                             "btnExportaNFeXML individual",
                             "btnExportaCTeCompactado",
                             "btnExportaNFeEnviar por Email",
                             "btnBackup",
                             "btnBackupFTP",
                             "btnBackupEmail",
                             "btnSelArqBackup"}) {
        QAction* a = janela().comando(QString::fromUtf8(nome));
        ASSERT_NE(a, nullptr) << nome;
        EXPECT_TRUE(a->isEnabled()) << nome;
    }
    // The buttons carry their action's tip.
    auto* botao = janela().findChild<QToolButton*>(QStringLiteral("btn_btnExportaSAT"));
    ASSERT_NE(botao, nullptr);
    // The tool button, found as btn_ followed by the action's name, shows the same tip as its
    // action.
    EXPECT_EQ(botao->toolTip(), QString::fromUtf8(kIndisponivel));
}

// Each store's grid shows the filed rows and narrows them as the user types
// into its filter row.
TEST_F(JanelaPrincipalTeste, EachStoreShowsItsRowsAndFiltersAsTyped) {
    // Counted from the table, since the folder run decides how many entities exist.
    const auto entidades = static_cast<int>(conexao().inteiro("SELECT COUNT(*) FROM snfete"));
    ASSERT_GE(entidades, 3);  // the note parties and the CT-e's
    // Worked cases: the entry numbers are 101, 102 and 1103 and only 1103 contains 110; 3344455
    // lies inside the client's document, which both exit notes carry; no CT-e recipient contains
    // 99999.
    const struct {
        QString aba;
        int documento;  // NF-e only: 0 entry, 1 exit
        QString pesquisar;
        std::string grade;
        int linhas;
        std::string campo;
        QString digitado;
        int filtradas;
    } casos[] = {
        {"Entidades", -1, "btnPesqT", "sfnete", entidades, "NR_CNPJ", kFornecedor, 1},
        {"Entidades", -1, "btnPesqT", "sfnete", entidades, "NM_ENTIDADE", "zzz nada", 0},
        {"NF-e", 0, "btnPesqN", "sfnetne", 3, "NR_NOTA", "110", 1},
        {"NF-e", 1, "btnPesqN", "sfnetns", 2, "NR_CNPJD", "3344455", 2},
        {"NF-e", 1, "btnPesqN", "sfnetns", 2, "NR_NOTA", "202", 1},
        {"CT-e", -1, "btnPesquisarCTe", "sfnetct", 1, "NR_CNPJD", "99999", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.grade + " " + c.campo);
        // rdGrpTipoNfe picks entry or exit NF-e before the tab opens; it is set back to entry
        // after the loop for the tests that follow.
        if (c.documento >= 0) janela().rdGrpTipoNfe->setCurrentIndex(c.documento);
        Grade& g = abre(c.aba, c.grade);
        janela().comando(c.pesquisar)->trigger();
        // totalLinhas is the search's full count and rowCount the rows the view offers; with these
        // few rows both match.
        EXPECT_EQ(g.modelo().totalLinhas(), c.linhas);
        EXPECT_EQ(g.modelo().rowCount(), c.linhas);
        digita(g, c.campo, c.digitado, c.filtradas);
        // Clearing the cell must bring back every row before the next case starts.
        digita(g, c.campo, QString(), c.linhas);
    }
    janela().rdGrpTipoNfe->setCurrentIndex(0);
}

TEST_F(JanelaPrincipalTeste, TheRibbonFiltersSearchWithTheirValuesBound) {
    Grade& g = abre(QStringLiteral("NF-e"), "sfnetne");
    // The issuer list is filled by the pick-list loader once the tab shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return janela().edtEmit->count() > 0; }));
    // Field code NRO with value 102 searches by note number and finds only note 102.
    janela().edtCdCampo->setCurrentText(QStringLiteral("NRO"));
    janela().edtVrCampo->setText(QStringLiteral("102"));
    janela().comando(QStringLiteral("btnPesqN"))->trigger();
    ASSERT_EQ(g.modelo().rowCount(), 1);
    EXPECT_EQ(celula(g, 0, "NR_NOTA"), "102");
    // A value with quotes is matched as plain text, so it finds no note rather than widening the
    // search.
    janela().edtVrCampo->setText(QStringLiteral("1' OR '1'='1"));
    janela().comando(QStringLiteral("btnPesqN"))->trigger();
    EXPECT_EQ(g.modelo().rowCount(), 0);
    janela().edtEmit->setEditText(QStringLiteral("nome que ninguém tem"));
    janela().comando(QStringLiteral("btnPesqN"))->trigger();
    EXPECT_EQ(g.modelo().rowCount(), 0);
    // btnLimparNotas empties the issuer and value fields and searches again, giving all three
    // entries.
    janela().comando(QStringLiteral("btnLimparNotas"))->trigger();
    EXPECT_EQ(janela().edtEmit->currentText(), "");
    EXPECT_EQ(janela().edtVrCampo->text(), "");
    EXPECT_EQ(g.modelo().rowCount(), 3);
    // The first eight characters of the supplier's document still match all three entries, which
    // share that issuer.
    janela().edtEmit->setEditText(QString::fromUtf8(kFornecedor).left(8));
    janela().comando(QStringLiteral("btnPesqN"))->trigger();
    EXPECT_EQ(g.modelo().rowCount(), 3);
    // The issuer field is emptied so later searches on the shared window are not narrowed.
    janela().edtEmit->setEditText(QString());
}

TEST_F(JanelaPrincipalTeste, TheFooterSumsEveryRowOfTheSearch) {
    Grade& g = abre(QStringLiteral("NF-e"), "sfnetne");
    janela().comando(QStringLiteral("btnPesqN"))->trigger();
    // The expected footer is the database's own total over every entry note, formatted as
    // currency; a formataMoeda result with no value fails the test here.
    const Resultado soma = conexao().consulta("SELECT SUM(vr_total) FROM snfetne");
    const auto esperado = formataMoeda(std::get<Decimal>(soma.linhas.at(0).at(0)).texto);
    ASSERT_TRUE(esperado);
    EXPECT_EQ(g.textoRodape().toStdString(), *esperado);
    EXPECT_TRUE(g.textoRodape().startsWith(QStringLiteral("R$ ")));

    digita(g, "NR_NOTA", QStringLiteral("101"), 1);
    // With one row left the footer equals that row's total, so it sums the rows shown, not the
    // whole table.
    EXPECT_EQ(g.textoRodape(), celula(g, 0, "VR_TOTAL"));
    digita(g, "NR_NOTA", QString(), 3);
}

TEST_F(JanelaPrincipalTeste, RowsShowTheirStatusTextsAndColours) {
    Grade& g = abre(QStringLiteral("NF-e"), "sfnetne");
    janela().comando(QStringLiteral("btnPesqN"))->trigger();
    ASSERT_GT(g.modelo().rowCount(), 0);
    EXPECT_EQ(celula(g, 0, "ST_NFE"), QString::fromUtf8("Não verificada"));
    EXPECT_EQ(celula(g, 0, "FG_ENT"), "Pendente");
    // Without a distribution row there is no manifest state to count from.
    EXPECT_EQ(celula(g, 0, "ST_MANIFESTO2"), "");
    EXPECT_EQ(celula(g, 0, "NR_DIASCONF"), "");
    // A distribution row with st_manifesto 0 for note 102 gives it a manifest state and a day
    // count; the search is repeated so the grid reads it.
    conexao().executa(
        "INSERT INTO snfetnm (id_nota, nr_chave, st_manifesto) "
        "SELECT id_nota, nr_chave, 0 FROM snfetne WHERE nr_nota = 102");
    janela().comando(QStringLiteral("btnPesqN"))->trigger();
    for (int linha = 0; linha < g.modelo().rowCount(); ++linha) {
        if (celula(g, linha, "NR_NOTA") != "102") continue;
        EXPECT_EQ(celula(g, linha, "ST_MANIFESTO2"), QString::fromUtf8("Sem manifestação"));
        // Note 102 shows 180 days with that row, while cancelled note 101 later shows 0.
        EXPECT_EQ(celula(g, linha, "NR_DIASCONF"), "180");
    }
    // Removed at once so no other test sees a distribution row.
    conexao().executa("DELETE FROM snfetnm");
    EXPECT_EQ(celula(g, 0, "NR_CNPJE"), kFornecedor);
    const QModelIndex i = g.modelo().index(0, 0);
    // The first row is painted yellow, the colour given as CORNFENV in the configuration.
    EXPECT_EQ(g.modelo().data(i, Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::yellow));

    // A cancelled note that was exported takes the exported colour only
    // when one is configured; here none is, so it stays red.
    conexao().executa("UPDATE snfetne SET st_nfe = 101, fg_exp = 'S' WHERE nr_nota = 101");
    janela().comando(QStringLiteral("btnPesqN"))->trigger();
    for (int linha = 0; linha < g.modelo().rowCount(); ++linha) {
        if (celula(g, linha, "NR_NOTA") != "101") continue;
        EXPECT_EQ(celula(g, linha, "ST_NFE"), "Cancelada");
        EXPECT_EQ(celula(g, linha, "FG_EXP"), "Exportado");
        EXPECT_EQ(celula(g, linha, "NR_DIASCONF"), "0");
        EXPECT_EQ(
            g.modelo().data(g.modelo().index(linha, 0), Qt::BackgroundRole).value<QBrush>().color(),
            QColor(Qt::red));
    }
    // Note 101 goes back to status 999 and not exported, the state the other tests expect.
    conexao().executa("UPDATE snfetne SET st_nfe = 999, fg_exp = 'N' WHERE nr_nota = 101");

    // The CT-e lists the numbers of the notes it carries.
    Grade& cte = abre(QStringLiteral("CT-e"), "sfnetct");
    ASSERT_EQ(cte.modelo().rowCount(), 1);
    // Numbers are padded to nine digits and listed with 102 first, though the CT-e was given 101
    // before 102.
    EXPECT_EQ(celula(cte, 0, "NOTAS"), "000000102 / 000000101");

    // An entity whose document is a placeholder shows an empty cell.
    conexao().executa("INSERT INTO snfete (nr_cnpj, nm_entidade) VALUES ('0', 'SEM DOCUMENTO')");
    Grade& ent = abre(QStringLiteral("Entidades"), "sfnete");
    janela().comando(QStringLiteral("btnPesqT"))->trigger();
    bool viu = false;
    for (int linha = 0; linha < ent.modelo().rowCount(); ++linha) {
        if (celula(ent, linha, "NM_ENTIDADE") != "SEM DOCUMENTO") continue;
        viu = true;
        EXPECT_EQ(celula(ent, linha, "NR_CNPJ"), "");
    }
    EXPECT_TRUE(viu);
    // The extra entity is removed so entity counts in other tests hold.
    conexao().executa("DELETE FROM snfete WHERE nr_cnpj = '0'");
}

TEST_F(JanelaPrincipalTeste, ColumnChooserHidesAndShowsColumns) {
    Grade& g = abre(QStringLiteral("NF-e"), "sfnetne");
    // DS_VERSAO starts hidden; the chooser's list is indexed like the grid definition, so the same
    // index toggles that column.
    const int versao = g.definicao().indice("DS_VERSAO");
    EXPECT_TRUE(g.visao().isColumnHidden(versao));
    janela().comando(QStringLiteral("btnToolsColunas"))->trigger();
    ASSERT_NE(g.seletorColunas(), nullptr);
    auto& lista = g.seletorColunas()->lista();
    lista.item(versao)->setCheckState(Qt::Checked);
    EXPECT_FALSE(g.visao().isColumnHidden(versao));
    lista.item(versao)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(g.visao().isColumnHidden(versao));
    // The chooser is hidden so it does not stay open over later tests.
    g.seletorColunas()->hide();
}

TEST_F(JanelaPrincipalTeste, GoodsStatusMarksEverySelectedEntryNote) {
    Grade& g = abre(QStringLiteral("NF-e"), "sfnetne");
    janela().comando(QStringLiteral("btnPesqN"))->trigger();
    ASSERT_GE(g.modelo().rowCount(), 2);
    // Rows 0 and 1 are selected together; the status command must mark both Conferido with today's
    // date and leave row 2 Pendente.
    g.visao().selectRow(0);
    g.visao().selectionModel()->select(g.modelo().index(1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    janela().comando(QStringLiteral("btnSituacaoC"))->trigger();
    ASSERT_GE(g.modelo().rowCount(), 2);
    const QString hoje_ = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    for (int linha : {0, 1}) {
        EXPECT_EQ(celula(g, linha, "FG_ENT"), "Conferido");
        EXPECT_EQ(celula(g, linha, "DT_RECMERC"), hoje_);
    }
    EXPECT_EQ(celula(g, 2, "FG_ENT"), "Pendente");
    // Every entry note goes back to pending with no receipt date.
    conexao().executa("UPDATE snfetne SET fg_ent = 'P', dt_recmerc = NULL");
}

TEST_F(JanelaPrincipalTeste, AGoodsStatusTheStoreRefusesIsToldWithItsReason) {
    Grade& g = abre(QStringLiteral("NF-e"), "sfnetne");
    janela().comando(QStringLiteral("btnPesqN"))->trigger();
    ASSERT_GE(g.modelo().rowCount(), 1);
    g.visao().selectRow(0);
    // A Firebird exception raised by a trigger before every update makes the store refuse the
    // status change.
    conexao().executa("CREATE EXCEPTION mercadoria_travada 'mercadoria travada'");
    conexao().executa(
        "CREATE TRIGGER trava_mercadoria FOR snfetne BEFORE UPDATE AS "
        "BEGIN EXCEPTION mercadoria_travada; END");
    amb->caixas.clear();
    janela().comando(QStringLiteral("btnSituacaoC"))->trigger();
    // Trigger and exception are dropped before any assertion, so a failing ASSERT cannot leave
    // them behind for later tests.
    conexao().executa("DROP TRIGGER trava_mercadoria");
    conexao().executa("DROP EXCEPTION mercadoria_travada");
    ASSERT_EQ(amb->caixas.size(), 1U);
    EXPECT_EQ(amb->caixas[0].titulo, "Erro");
    const QString& texto = amb->caixas[0].texto;
    EXPECT_TRUE(
        texto.startsWith(QString::fromUtf8("Erro na gravação da situação da mercadoria !\n")))
        << texto.toStdString();
    // The database's message follows the window's own line; the row stays Pendente since nothing
    // was written.
    EXPECT_TRUE(texto.contains(QStringLiteral("mercadoria travada"))) << texto.toStdString();
    EXPECT_EQ(celula(g, 0, "FG_ENT"), "Pendente");
}

TEST_F(JanelaPrincipalTeste, TheLogPageDeletesOnlyTheChosenPeriodAfterAsking) {
    bool gerou = false;
    teste::PromptGravado semJanela;
    // Six log rows: two on the 10th, three on the 11th and one on the 12th of January 2020, each
    // with a CR LF inside its text.
    for (const auto& [dia, quantos] : {std::pair{10, 2}, {11, 3}, {12, 1}}) {
        for (int i = 0; i < quantos; ++i) {
            gravaLog(conexao(), semJanela,
                     {"A", "E", "linha\r\nquebrada", "", "", 0, "", {}, "a.xml"}, gerou,
                     DataHora{2020, 1, dia, 10, 0, 0});
        }
    }
    janela().faixa().selecionaAba(QStringLiteral("Registros"));
    PaginaRegistros& log = *janela().paginaRegistros();
    log.dtInicial().setDate(QDate(2020, 1, 10));
    log.dtFinal().setDate(QDate(2020, 1, 12));
    log.btnPesquisar().trigger();
    ASSERT_EQ(log.grade().modelo().rowCount(), 6);
    // CR and LF are removed in the grid, so linha\r\nquebrada reads linhaquebrada.
    EXPECT_EQ(log.grade().modelo().texto(0, gradeRegistros().indice("DS_LOG")), "linhaquebrada");

    log.dtInicial().setDate(QDate(2020, 1, 11));
    log.dtFinal().setDate(QDate(2020, 1, 11));
    log.btnPesquisar().trigger();
    ASSERT_EQ(log.grade().modelo().rowCount(), 3);
    amb->caixas.clear();
    // Answering No keeps the three rows of the 11th.
    amb->resposta = QMessageBox::No;
    log.btnEliminar().trigger();
    ASSERT_EQ(amb->caixas.size(), 1U);
    EXPECT_EQ(amb->caixas[0].titulo, QString::fromUtf8("Confirmação"));
    EXPECT_EQ(amb->caixas[0].texto, "Deseja realmente eliminar todos log's ?");
    EXPECT_EQ(log.grade().modelo().rowCount(), 3);

    // With Yes the rows of the 11th go; searching the 10th to the 12th again leaves 2 + 1 = 3.
    amb->resposta = QMessageBox::Yes;
    log.btnEliminar().trigger();
    amb->resposta = QMessageBox::Yes;
    EXPECT_EQ(log.grade().modelo().rowCount(), 0);
    log.dtInicial().setDate(QDate(2020, 1, 10));
    log.dtFinal().setDate(QDate(2020, 1, 12));
    log.btnPesquisar().trigger();
    EXPECT_EQ(log.grade().modelo().rowCount(), 3);
    // Deletes the remaining rows of the 10th and the 12th.
    excluiLog(conexao(), DataHora{2020, 1, 10, 0, 0, 0}, DataHora{2020, 1, 12, 0, 0, 0});
}

// A long log spans every row from the start, reads one page, and reads the
// rest as the view (or a command) asks.
TEST_F(JanelaPrincipalTeste, GridsReadTheirRowsOnePageAtATime) {
    // 450 rows, all on 1 May 2019.
    teste::gravaRegistrosLog(conexao(), DataHora{2019, 5, 1, 0, 0, 0}, 450);
    janela().faixa().selecionaAba(QStringLiteral("Registros"));
    PaginaRegistros& log = *janela().paginaRegistros();
    log.dtInicial().setDate(QDate(2019, 5, 1));
    log.dtFinal().setDate(QDate(2019, 5, 1));
    log.btnPesquisar().trigger();
    QApplication::processEvents();  // the count follows the first page
    ModeloConsulta& m = log.grade().modelo();
    EXPECT_EQ(m.totalLinhas(), 450);
    EXPECT_EQ(m.rowCount(), 450);
    // Only one page is read, though rowCount already reports all 450; leLinhas then reads rows 0
    // to 449.
    EXPECT_EQ(m.linhasLidas(), ModeloConsulta::kTamanhoPagina);
    m.leLinhas(0, m.rowCount() - 1);
    ASSERT_EQ(m.linhasLidas(), 450);
    std::set<std::string> numeros;
    for (int linha = 0; linha < m.rowCount(); ++linha) {
        numeros.insert(m.texto(linha, gradeRegistros().indice("NR_NOTA")).toStdString());
    }
    // 450 distinct numbers show that reading by pages neither repeated nor skipped a row.
    EXPECT_EQ(numeros.size(), 450U);
    // The log grid shows no footer total.
    EXPECT_EQ(log.grade().textoRodape(), "");
    // btnRedefinir sets the start date back to today.
    log.btnRedefinir().trigger();
    EXPECT_EQ(log.dtInicial().date(), QDate::currentDate());
    excluiLog(conexao(), DataHora{2019, 5, 1, 0, 0, 0}, DataHora{2019, 5, 1, 0, 0, 0});
}

TEST_F(JanelaPrincipalTeste, ASecondManifestTaskIsRefused) {
    {
        // The lock is held through the whole block, so a second window whose module has
        // ProcManifesto set must fail to start.
        const auto primeira = TravaManifesto::adquire(amb->pasta.caminho());
        ASSERT_NE(primeira, nullptr);
        ModuloDados dm("/opt/fiscora/FiscoraTA", amb->pasta.caminho());
        ASSERT_TRUE(dm.modos.ProcManifesto);
        PromptJanela prompt;
        std::vector<QString> erros;
        // Each dialog is taken as a message box and its text recorded; exactly one is expected.
        prompt.defineExecutor([&](QDialog& d) {
            erros.push_back(qobject_cast<QMessageBox*>(&d)->text());
            return static_cast<int>(QMessageBox::Ok);
        });
        JanelaPrincipal segunda(dm, prompt);
        EXPECT_FALSE(segunda.inicia());
        EXPECT_FALSE(segunda.podeExibir());
        ASSERT_EQ(erros.size(), 1U);
        EXPECT_EQ(erros[0], QString::fromUtf8("Já existe uma instância em execução!"));
    }
    // Released with its holder.
    EXPECT_NE(TravaManifesto::adquire(amb->pasta.caminho()), nullptr);
}

TEST_F(JanelaPrincipalTeste, TheSystemPageCountsTheStoresAndTheBarShowsTheReminders) {
    janela().faixa().selecionaAba(QStringLiteral("Fiscora"));
    // Events run so the Fiscora page fills its information label before it is read.
    QApplication::processEvents();
    auto* informacoes = janela().findChild<QLabel*>(QStringLiteral("lblInformacoes"));
    ASSERT_NE(informacoes, nullptr);
    EXPECT_TRUE(informacoes->text().contains(QStringLiteral("<td align=right>3</td>")));
    EXPECT_TRUE(informacoes->text().contains(QStringLiteral("<td align=right>6</td>")));
    // Three authorised entry notes issued today without manifestation... but
    // not verified at SEFAZ (999), so no reminder is raised.
    const QString barra = janela().barraMensagens().texto();
    EXPECT_FALSE(barra.contains(QString::fromUtf8("SEM MANIFESTAÇÃO")));
    // The bar is empty exactly when the data module has no active messages.
    EXPECT_EQ(barra.isEmpty(), amb->dm->mensagens.ativas().empty());
}

}  // namespace
}  // namespace fiscora
