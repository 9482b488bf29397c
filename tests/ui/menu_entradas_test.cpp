// The entry grid's right-click menu over a real installation: the goods
// statuses and, behind a separator, the manifestation events, which are the
// ribbon's own commands; a right click picks the row the user pointed at
// unless it is one of the selected rows; a status chosen there marks every
// selected note in the database.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <iterator>
#include <set>

#include "janela_teste.h"
#include "ui/faixa/faixa.h"
#include "ui/grade/grade.h"

namespace fiscora {
namespace {

// One item of a menu as the user sees it.
struct ItemMenu {
    QString texto;  // "-" for a separator
    bool habilitado = true;
    QString dica;
    QAction* acao = nullptr;
};

class MenuEntradas : public ::testing::Test {
protected:
    static inline teste::InstalacaoJanela* amb = nullptr;

    static void SetUpTestSuite() {
        amb = new teste::InstalacaoJanela;
        amb->abre();
        amb->arquiva({{"n801.xml", amb->nfe(801, true).xml},
                      {"n802.xml", amb->nfe(802, true).xml},
                      {"n803.xml", amb->nfe(803, true).xml}});
    }

    static void TearDownTestSuite() {
        delete amb;
        amb = nullptr;
    }

    // The entry grid, searched afresh.
    Grade& entradas() {
        amb->janela->rdGrpTipoNfe->setCurrentIndex(0);
        amb->janela->faixa().selecionaAba(QStringLiteral("NF-e"));
        QApplication::processEvents();
        amb->janela->comando(QStringLiteral("btnPesqN"))->trigger();
        return *amb->janela->grade("sfnetne");
    }

    static int linhaDaNota(Grade& g, int numero) {
        for (int linha = 0; linha < g.modelo().rowCount(); ++linha) {
            if (g.modelo().texto(linha, g.definicao().indice("NR_NOTA")) ==
                QString::number(numero)) {
                return linha;
            }
        }
        ADD_FAILURE() << "sem a nota " << numero;
        return -1;
    }

    static QPoint pontoDaLinha(Grade& g, int linha) {
        return g.visao().visualRect(g.modelo().index(linha, 1)).center();
    }

    // Right-clicks the row, as the platform does it: the press, then the
    // menu. Reads the menu that opens and chooses the item `escolha` (none
    // when empty).
    static std::vector<ItemMenu> clicaComDireito(Grade& g, int linha, const QString& escolha = {}) {
        QWidget* area = g.visao().viewport();
        const QPoint ponto = pontoDaLinha(g, linha);
        QTest::mouseClick(area, Qt::RightButton, {}, ponto);
        std::vector<ItemMenu> itens;
        bool abriu = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            abriu = true;
            QAction* escolhida = nullptr;
            for (QAction* a : menu->actions()) {
                itens.push_back({a->isSeparator() ? QStringLiteral("-") : a->text(), a->isEnabled(),
                                 a->toolTip(), a});
                if (!escolha.isEmpty() && a->text() == escolha) escolhida = a;
            }
            if (escolhida == nullptr) {
                menu->close();
                return;
            }
            menu->setActiveAction(escolhida);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent evento(QContextMenuEvent::Mouse, ponto, area->mapToGlobal(ponto));
        QApplication::sendEvent(area, &evento);
        QApplication::processEvents();
        EXPECT_TRUE(abriu) << "nenhum menu abriu";
        return itens;
    }

    static std::set<int> selecionadas(Grade& g) {
        const auto linhas = g.linhasSelecionadas();
        return {linhas.begin(), linhas.end()};
    }

    static std::string situacaoNoBanco(int numero) {
        return bytesDe(
            amb->conexao()
                .consulta("SELECT fg_ent FROM snfetne WHERE nr_nota = :n", {{"n", numero}})
                .linhas.at(0)
                .at(0));
    }
};

TEST_F(MenuEntradas, HoldsTheGoodsStatusesAndTheManifestationEventsOfTheRibbon) {
    Grade& g = entradas();
    ASSERT_EQ(g.modelo().rowCount(), 3);
    const auto itens = clicaComDireito(g, 0);

    const struct {
        const char* texto;
        const char* comando;  // the ribbon's command of the same work
        bool habilitado;
    } esperados[] = {
        {"Recebida", "btnSituacaoR", true},
        {"Pendente", "btnSituacaoP", true},
        {"Devolvida", "btnSituacaoD", true},
        {"Conferido", "btnSituacaoC", true},
        {"Lançado", "btnSituacaoL", true},
        {"-", nullptr, true},
        {"Ciência da emissão", "btnManifestaNFeCiência da emissão", true},
        {"Confirmação da operação", "btnManifestaNFeConfirmação da operação", true},
        {"Desconhecimento da operação", "btnManifestaNFeDesconhecimento da operação", true},
        {"Operação não realizada", "btnManifestaNFeOperação não realizada", true},
        {"-", nullptr, true},
        {"DANFe", "btnDANFe", true},
    };
    ASSERT_EQ(itens.size(), std::size(esperados));
    for (std::size_t i = 0; i < itens.size(); ++i) {
        const auto& e = esperados[i];
        SCOPED_TRACE(e.texto);
        EXPECT_EQ(itens[i].texto, QString::fromUtf8(e.texto));
        if (e.comando == nullptr) continue;
        EXPECT_EQ(itens[i].acao, amb->janela->comando(QString::fromUtf8(e.comando)));
        EXPECT_EQ(itens[i].habilitado, e.habilitado);
        if (!e.habilitado) {
            EXPECT_EQ(itens[i].dica, QString::fromUtf8(kIndisponivel));
        }
    }
    // The exit grid's menu holds the printout alone.
    EXPECT_EQ(amb->janela->grade("sfnetns")->visao().actions().size(), 1);
}

TEST_F(MenuEntradas, ARightClickPicksTheRowUnlessItIsSelectedAndTheStatusMarksTheSelection) {
    Grade& g = entradas();
    ASSERT_EQ(g.modelo().rowCount(), 3);
    const int n801 = linhaDaNota(g, 801);
    const int n802 = linhaDaNota(g, 802);
    const int n803 = linhaDaNota(g, 803);

    // Outside the selection: the row pointed at becomes the only one.
    g.visao().selectRow(n801);
    g.visao().selectionModel()->select(g.modelo().index(n802, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    clicaComDireito(g, n803);
    EXPECT_EQ(selecionadas(g), std::set<int>{n803});
    EXPECT_EQ(g.linhaFocada(), n803);

    // Inside it: the selection stays, and the status marks all of it.
    g.visao().selectRow(n801);
    g.visao().selectionModel()->select(g.modelo().index(n802, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    clicaComDireito(g, n802, QStringLiteral("Conferido"));
    EXPECT_EQ(situacaoNoBanco(801), "C");
    EXPECT_EQ(situacaoNoBanco(802), "C");
    EXPECT_EQ(situacaoNoBanco(803), "P");
    EXPECT_TRUE(amb->caixas.empty());
    amb->conexao().executa("UPDATE snfetne SET fg_ent = 'P', dt_recmerc = NULL");
}

}  // namespace
}  // namespace fiscora
