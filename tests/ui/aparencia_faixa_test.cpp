// The ribbon as the user meets it, in a window over a real installation:
// every command with its icon, disabled commands that look disabled in
// every colour scheme and readable pressed buttons, the captions that Qt
// would cut, the "Operações" group that follows the document choice, Enter
// in a filter field, and colours changed in the settings taking effect at
// once.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "janela_teste.h"
#include "ui/faixa/comandos_faixa.h"
#include "ui/faixa/esquema_cores.h"
#include "ui/faixa/faixa.h"
#include "ui/grade/grade.h"

namespace fiscora {
namespace {

class AparenciaFaixa : public ::testing::Test {
protected:
    static inline teste::InstalacaoJanela* amb = nullptr;

    static void SetUpTestSuite() {
        amb = new teste::InstalacaoJanela;
        amb->abre();
        amb->arquiva({{"e1.xml", amb->nfe(701, true).xml},
                      {"e2.xml", amb->nfe(702, true).xml},
                      {"s1.xml", amb->nfe(801, false).xml}});
    }

    static void TearDownTestSuite() {
        delete amb;
        amb = nullptr;
    }

    JanelaPrincipal& janela() { return *amb->janela; }

    QToolButton* botao(const char* comando) {
        return janela().findChild<QToolButton*>(QStringLiteral("btn_") +
                                                QString::fromUtf8(comando));
    }

    // The caption on the left of a ribbon field.
    static QString legendaDe(QWidget* campo) {
        for (auto* legenda : campo->parentWidget()->findChildren<QLabel*>()) {
            if (legenda->buddy() == campo) return legenda->text();
        }
        return {};
    }
};

TEST_F(AparenciaFaixa, EveryCommandShowsAnIconTheMainOnesLarge) {
    const auto botoes = janela().faixa().findChildren<QToolButton*>();
    ASSERT_GT(botoes.size(), 40);
    for (QToolButton* b : botoes) {
        if (b->defaultAction() == nullptr) continue;  // the tab bar's scroll arrows
        const QString nome = b->defaultAction()->objectName();
        SCOPED_TRACE(nome.toStdString());
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_FALSE(b->icon().pixmap(kIconePequeno).isNull());
        const AparenciaComando* a = aparenciaDe(nome);
        ASSERT_NE(a, nullptr);
        const bool grande = a->tamanho == TamanhoComando::Grande;
        EXPECT_EQ(b->toolButtonStyle(),
                  grande ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
        EXPECT_EQ(b->iconSize().width(), grande ? kIconeGrande : kIconePequeno);
    }
    // The bundled copies stand in for a desktop without the theme.
    for (const AparenciaComando& a : aparenciaComandos()) {
        for (const int tamanho : {kIconePequeno, kIconeGrande}) {
            const QString arquivo =
                QStringLiteral(":/icones/%1/%2.png").arg(tamanho).arg(QLatin1String(a.icone));
            EXPECT_FALSE(QPixmap(arquivo).isNull()) << arquivo.toStdString();
        }
    }
    // The commands of the menus and of the grids' own menus have theirs.
    for (const char* nome : {"btnSituacaoR", "btnExportaTabelaExcel", "btnVisualizaNFeProtocolo"}) {
        EXPECT_FALSE(janela().comando(QLatin1String(nome))->icon().isNull()) << nome;
    }
}

// Text-only buttons, so that the icon's own greying cannot hide the text.
TEST_F(AparenciaFaixa, ADisabledCommandLooksDisabledInEveryScheme) {
    for (const EsquemaCores& esquema : esquemasCores()) {
        SCOPED_TRACE(esquema.nome);
        Faixa faixa;
        faixa.setStyleSheet(folhaEstiloFaixa(esquema));
        GrupoFaixa* g = faixa.grupo(QStringLiteral("Aba"), QStringLiteral("Grupo"));
        QAction ativa(QStringLiteral("Comando"));
        QAction inativa(QStringLiteral("Comando"));
        inativa.setEnabled(false);
        QToolButton* a = g->comando(&ativa);
        QToolButton* i = g->comando(&inativa);
        faixa.resize(400, 120);
        faixa.show();
        QApplication::processEvents();
        ASSERT_EQ(a->size(), i->size());
        EXPECT_NE(a->grab().toImage(), i->grab().toImage());
        // The strip behind the tabs takes the scheme's colour, which the
        // tabs' text is chosen to be read on.
        EXPECT_EQ(faixa.grab().toImage().pixelColor(faixa.width() - 3, 3), esquema.abas);
    }
}

TEST_F(AparenciaFaixa, EverySchemeKeepsItsTextReadableInEveryState) {
    for (const EsquemaCores& e : esquemasCores()) {
        SCOPED_TRACE(e.nome);
        EXPECT_GE(contraste(e.textoAbas, e.abas), 4.5);
        EXPECT_GE(contraste(e.texto, e.painel), 4.5);
        EXPECT_GE(contraste(e.texto, e.realce), 4.5);
        EXPECT_GE(contraste(e.textoPressionado, e.pressionado), 4.5);
        EXPECT_LT(contraste(e.desabilitado, e.painel), contraste(e.texto, e.painel) / 2);
    }
    // The scheme buttons switch the window's ribbon and show which is on.
    for (const char* nome : {"Black", "Silver", "Blue"}) {
        janela().comando(QStringLiteral("btnCor") + QLatin1String(nome))->trigger();
        EXPECT_EQ(janela().faixa().styleSheet(), folhaEstiloFaixa(esquemaCores(nome))) << nome;
        EXPECT_TRUE(janela().comando(QStringLiteral("btnCor") + QLatin1String(nome))->isChecked());
    }
}

// The README's picture is 1366 pixels wide: no tab's groups may need more,
// or Qt squeezes the filter fields until they cannot be read.
TEST_F(AparenciaFaixa, EveryTabsGroupsFitTheWidthOfTheDocumentationsPicture) {
    for (const QString& aba : janela().faixa().nomesAbas()) {
        auto* painel = janela().faixa().findChild<QWidget*>(aba);
        ASSERT_NE(painel, nullptr) << aba.toStdString();
        EXPECT_LE(painel->sizeHint().width(), 1366) << aba.toStdString();
    }
}

TEST_F(AparenciaFaixa, CaptionsQtWouldCutKeepTheirDots) {
    for (const char* nome : {"btnSelDirProcEnt", "btnSelArqBackup"}) {
        QToolButton* b = botao(nome);
        ASSERT_NE(b, nullptr) << nome;
        EXPECT_EQ(b->text(), QStringLiteral("Selecionar...")) << nome;
        EXPECT_FALSE(b->icon().isNull()) << nome;
    }
}

TEST_F(AparenciaFaixa, TheIssuerAndRecipientListsHaveCaptions) {
    const std::pair<QComboBox*, const char*> casos[] = {{janela().edtEmit, "Emitente"},
                                                        {janela().edtDest, "Destinatário"},
                                                        {janela().edtEmitCT, "Emitente"},
                                                        {janela().edtDestCT, "Destinatário"}};
    for (const auto& [lista, legenda] : casos) {
        EXPECT_EQ(legendaDe(lista), QString::fromUtf8(legenda))
            << lista->objectName().toStdString();
    }
}

TEST_F(AparenciaFaixa, OperacoesShowsOnlyForEntryNotes) {
    janela().faixa().selecionaAba(QStringLiteral("NF-e"));
    QApplication::processEvents();
    GrupoFaixa* operacoes = nullptr;
    for (GrupoFaixa* g : janela().faixa().grupos(QStringLiteral("NF-e"))) {
        if (g->titulo() == QStringLiteral("Operações")) operacoes = g;
    }
    ASSERT_NE(operacoes, nullptr);
    for (const int documento : {1, 0, 1, 0}) {
        janela().rdGrpTipoNfe->setCurrentIndex(documento);
        const bool entrada = documento == 0;
        EXPECT_EQ(operacoes->isVisible(), entrada) << documento;
        EXPECT_EQ(janela().comando(QStringLiteral("btnSituacaoR"))->isEnabled(), entrada);
    }
}

TEST_F(AparenciaFaixa, EnterInAFilterFieldSearches) {
    janela().faixa().selecionaAba(QStringLiteral("NF-e"));
    janela().rdGrpTipoNfe->setCurrentIndex(0);
    QApplication::processEvents();
    Grade& g = *janela().grade("sfnetne");
    janela().comando(QStringLiteral("btnPesqN"))->trigger();
    ASSERT_EQ(g.modelo().rowCount(), 2);

    janela().edtCdCampo->setCurrentText(QStringLiteral("NRO"));
    janela().edtVrCampo->setText(QStringLiteral("702"));
    QTest::keyClick(janela().edtVrCampo, Qt::Key_Return);
    ASSERT_EQ(g.modelo().rowCount(), 1);
    EXPECT_EQ(inteiroDe(g.modelo().valor(0, "NR_NOTA")), 702);

    janela().edtVrCampo->clear();
    janela().edtEmit->setEditText(QStringLiteral("nome que ninguém tem"));
    QTest::keyClick(janela().edtEmit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(g.modelo().rowCount(), 0);

    janela().edtEmit->setEditText(QString());
    janela().edtDtInicialN->setDate(QDate::currentDate().addDays(1));
    QTest::keyClick(janela().edtDtInicialN, Qt::Key_Return);
    EXPECT_EQ(g.modelo().rowCount(), 0);
    janela().edtDtInicialN->setDate(QDate::currentDate());
    QTest::keyClick(janela().edtDtInicialN, Qt::Key_Return);
    EXPECT_EQ(g.modelo().rowCount(), 2);
    janela().edtCdCampo->setCurrentText(QStringLiteral("PLACA"));
}

// "Parâmetros" runs the parameters program (absent here: the box says so)
// and reads the settings again; what they paint changes there and then.
TEST_F(AparenciaFaixa, ColoursChangedInTheSettingsTakeEffectAtOnce) {
    janela().faixa().selecionaAba(QStringLiteral("NF-e"));
    janela().rdGrpTipoNfe->setCurrentIndex(0);
    QApplication::processEvents();
    Grade& g = *janela().grade("sfnetne");
    janela().comando(QStringLiteral("btnPesqN"))->trigger();
    ASSERT_GT(g.modelo().rowCount(), 0);
    const auto fundo = [&] {
        return g.modelo().data(g.modelo().index(0, 0), Qt::BackgroundRole).value<QBrush>().color();
    };
    EXPECT_NE(fundo(), QColor(Qt::blue));

    amb->dm->config.Opcoes.CORNFENV = "clBlue";
    amb->dm->config.Opcoes.CORLNFGE = "Black";
    amb->dm->ConfigIni(true);
    amb->dm->config.Opcoes.CORNFENV.clear();
    amb->dm->config.Opcoes.CORLNFGE = "Blue";
    amb->caixas.clear();
    janela().comando(QStringLiteral("btnParametros"))->trigger();
    EXPECT_EQ(amb->caixas.size(), 1U);

    EXPECT_EQ(fundo(), QColor(Qt::blue));
    EXPECT_TRUE(janela().comando(QStringLiteral("btnCorBlack"))->isChecked());
    EXPECT_EQ(janela().faixa().styleSheet(), folhaEstiloFaixa(esquemaCores("Black")));

    amb->dm->config.Opcoes.CORNFENV.clear();
    amb->dm->config.Opcoes.CORLNFGE = "Blue";
    amb->dm->ConfigIni(true);
    janela().comando(QStringLiteral("btnParametros"))->trigger();
    EXPECT_NE(fundo(), QColor(Qt::blue));
}

}  // namespace
}  // namespace fiscora
