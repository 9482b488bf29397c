// A grid over more rows than a page, against a real embedded database: it
// shows the first page, is counted right after, and then spans every row of
// the search, so that its scrollbar and Ctrl+End reach the real last row
// (read from the end, without the rows in between), and a command on rows
// selected beyond those read gets every one of them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTest>

#include "support/banco_teste.h"
#include "support/registros_log_teste.h"
#include "ui/grade/grade.h"

namespace fiscora {
namespace {

constexpr int kLinhas = 2 * ModeloConsulta::kTamanhoPagina + 50;

class GradeLinhas : public teste::ComBancoTeste {
protected:
    void SetUp() override {
        banco.criaEsquema();
        // Note numbers 0 to kLinhas - 1, in the key's order.
        teste::gravaRegistrosLog(conexao(), DataHora{2022, 8, 1, 0, 0, 0}, kLinhas);
        grade = std::make_unique<Grade>(conexao(), gradeRegistros());
        grade->resize(1000, 400);
        grade->show();
        grade->pesquisa({});
        QApplication::processEvents();
    }

    QString nota(int linha) {
        return grade->modelo().texto(linha, gradeRegistros().indice("NR_NOTA"));
    }

    std::unique_ptr<Grade> grade;
};

TEST_F(GradeLinhas, CtrlEndAndTheScrollbarReachTheRealLastRow) {
    ModeloConsulta& m = grade->modelo();
    EXPECT_EQ(m.totalLinhas(), kLinhas);
    EXPECT_EQ(m.rowCount(), kLinhas);
    EXPECT_EQ(m.linhasLidas(), ModeloConsulta::kTamanhoPagina);

    VisaoGrade& visao = grade->visao();
    visao.setFocus();
    visao.setCurrentIndex(m.index(0, 0));
    QTest::keyClick(&visao, Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !nota(kLinhas - 1).isEmpty(); }));
    EXPECT_EQ(visao.currentIndex().row(), kLinhas - 1);
    EXPECT_EQ(nota(kLinhas - 1), QString::number(kLinhas - 1));
    const QScrollBar* barra = visao.verticalScrollBar();
    EXPECT_GT(barra->maximum(), 0);
    EXPECT_EQ(barra->value(), barra->maximum());
    EXPECT_FALSE(m.linhaLida(kLinhas / 2)) << "the rows in between are not read";

    // Dragged to the middle, the rows that come into view are read.
    visao.verticalScrollBar()->setValue(barra->maximum() / 2);
    const auto primeiraVisivel = [&] { return visao.indexAt(QPoint(0, 0)).row(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !nota(primeiraVisivel()).isEmpty(); }));
    EXPECT_EQ(nota(primeiraVisivel()), QString::number(primeiraVisivel()));
    EXPECT_EQ(m.rowCount(), kLinhas) << "the count stays as the search gave it";
}

// Counts the paints of a widget.
class Pinturas : public QObject {
public:
    int vezes = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++vezes;
        return false;
    }
};

TEST_F(GradeLinhas, ALongSearchShowsItsFirstPageAndIsCountedRightAfter) {
    ModeloConsulta& m = grade->modelo();
    Pinturas pinturas;
    grade->visao().viewport()->installEventFilter(&pinturas);
    int pintadasAoContar = -1;
    QObject::connect(&m, &ModeloConsulta::totaisLidos, grade.get(),
                     [&] { pintadasAoContar = pinturas.vezes; });
    grade->pesquisa({});
    EXPECT_EQ(m.rowCount(), ModeloConsulta::kTamanhoPagina);
    EXPECT_TRUE(m.contando());
    EXPECT_EQ(grade->textoContagem(), QStringLiteral("Contando registros..."));
    EXPECT_EQ(nota(0), QStringLiteral("0"));

    QApplication::processEvents();
    EXPECT_GT(pintadasAoContar, 0) << "the page is painted before the count";
    EXPECT_FALSE(m.contando());
    EXPECT_EQ(m.rowCount(), kLinhas);
    EXPECT_EQ(grade->textoContagem(), QStringLiteral("%1 registro(s)").arg(kLinhas));

    // A count queued for a search closed before it ran is dropped.
    grade->pesquisa({});
    m.fecha();
    QApplication::processEvents();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_FALSE(m.contando());
}

TEST_F(GradeLinhas, ACommandOnEveryRowGetsTheRowsNotReadYet) {
    grade->visao().selectAll();
    const std::vector<Valor> notas = grade->valoresSelecionados("NR_NOTA");
    ASSERT_EQ(notas.size(), static_cast<std::size_t>(kLinhas));
    for (int i = 0; i < kLinhas; ++i) {
        ASSERT_EQ(notas[static_cast<std::size_t>(i)], Valor{std::int64_t{i}}) << i;
    }

    // A Shift+click far down: the rows up to it, in selection order.
    grade->visao().selectionModel()->clearSelection();
    const QModelIndex ultima = grade->modelo().index(kLinhas - 1, 0);
    grade->visao().selectionModel()->select(
        QItemSelection(grade->modelo().index(kLinhas - 3, 0), ultima),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(grade->linhasSelecionadas(),
              (std::vector<int>{kLinhas - 3, kLinhas - 2, kLinhas - 1}));
    EXPECT_EQ(grade->valoresSelecionados("NR_NOTA").back(), Valor{std::int64_t{kLinhas - 1}});
}

}  // namespace
}  // namespace fiscora
