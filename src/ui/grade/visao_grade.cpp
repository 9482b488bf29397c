/*
 * A tree view that reads a lazily loaded model's rows only as they come into view. Scrolling,
 * resizing, expanding, model resets and inserted rows all call pedeLinhasVisiveis, which restarts
 * a zero-interval single-shot timer, so several triggers in one pass of the event loop lead to a
 * single leLinhasVisiveis call. That call finds the first-level rows on screen, asks
 * ModeloSobDemanda for them plus a screenful on each side, and pages in the children of expanded
 * rows. Layout and mass expansion run between retem(true) and retem(false), and expandirTodos_
 * carries "expand all" on to rows scrolled into view later.
 */
#include "visao_grade.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "ui/grade/modelo_sob_demanda.h"

namespace fiscora {

VisaoGrade::VisaoGrade(QWidget* pai) : QTreeView(pai) {
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setRootIsDecorated(false);
    setExpandsOnDoubleClick(true);
    leitura_.setSingleShot(true);
    // A zero interval on a single-shot timer makes each restart push the read back until the
    // events already queued are handled.
    leitura_.setInterval(0);
    connect(&leitura_, &QTimer::timeout, this, &VisaoGrade::leLinhasVisiveis);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &VisaoGrade::pedeLinhasVisiveis);
    connect(this, &QTreeView::expanded, this, &VisaoGrade::pedeLinhasVisiveis);
}

void VisaoGrade::setModel(QAbstractItemModel* modelo) {
    if (modelo == model()) return;
    // The connections to the previous model are dropped first, so its signals no longer trigger
    // reads on this view.
    for (const auto& l : ligacoes_) disconnect(l);
    ligacoes_.clear();
    // The old selection model is taken before QTreeView::setModel replaces it, so it can be
    // deleted afterwards.
    QItemSelectionModel* anterior = selectionModel();
    QTreeView::setModel(modelo);
    // The view makes a selection model per model and keeps the old ones.
    if (anterior != nullptr && anterior != selectionModel()) anterior->deleteLater();
    if (modelo != nullptr) {
        ligacoes_.push_back(connect(modelo, &QAbstractItemModel::rowsInserted, this,
                                    &VisaoGrade::pedeLinhasVisiveis));
        ligacoes_.push_back(connect(modelo, &QAbstractItemModel::modelReset, this, [this] {
            // A new search starts collapsed.
            expandirTodos_ = false;
            pedeLinhasVisiveis();
        }));
    }
}

void VisaoGrade::retem(bool reter) {
    // A model that is not a ModeloSobDemanda has nothing to hold back, so the call does nothing
    // for it.
    if (auto* m = dynamic_cast<ModeloSobDemanda*>(model())) m->retemLeitura(reter);
}

void VisaoGrade::doItemsLayout() {
    // Holding the reads during the base layout keeps the layout from triggering them; the request
    // afterwards reads what the new layout shows.
    retem(true);
    QTreeView::doItemsLayout();
    retem(false);
    pedeLinhasVisiveis();
}

void VisaoGrade::expandeTodos() {
    expandirTodos_ = true;
    int primeira = 0;
    int ultima = 0;
    if (faixaVisivel(primeira, ultima)) expandeVisiveis(primeira, ultima);
    pedeLinhasVisiveis();
}

void VisaoGrade::recolheTodos() {
    expandirTodos_ = false;
    collapseAll();
}

void VisaoGrade::expandeVisiveis(int primeira, int ultima) {
    auto* m = dynamic_cast<ModeloSobDemanda*>(model());
    if (m == nullptr) return;
    // The rows under the visible rows are read in one call before expanding, and the holds keep
    // each expand call from starting reads of its own.
    m->leSob(primeira, ultima);
    retem(true);
    for (int linha = primeira; linha <= ultima; ++linha) {
        const QModelIndex i = m->index(linha, 0);
        if (m->hasChildren(i) && !isExpanded(i)) expand(i);
    }
    retem(false);
}

bool VisaoGrade::faixaVisivel(int& primeira, int& ultima) const {
    if (model() == nullptr) return false;
    primeira = -1;
    ultima = -1;
    const int altura = viewport()->height();
    // The walk goes top to bottom from the viewport's top-left corner and stops at the first item
    // whose top lies below the viewport. A child row counts as its parent's row, so the range
    // always holds first-level rows: children of row 4 at the top, followed by rows 5 and 6, give
    // 4 to 6.
    for (QModelIndex i = indexAt(QPoint(0, 0)); i.isValid(); i = indexBelow(i)) {
        if (visualRect(i).top() > altura) break;
        const QModelIndex pai = i.parent();
        const int linha = pai.isValid() ? pai.row() : i.row();
        if (primeira < 0 || linha < primeira) primeira = linha;
        ultima = std::max(ultima, linha);
    }
    return primeira >= 0;
}

void VisaoGrade::selectRow(int linha) {
    if (model() == nullptr) return;
    const QModelIndex i = model()->index(linha, 0);
    if (!i.isValid()) return;
    // ClearAndSelect together with Rows replaces the selection with the whole row and also moves
    // the focus to it.
    selectionModel()->setCurrentIndex(
        i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void VisaoGrade::pedeLinhasVisiveis() {
    leitura_.start();
}

void VisaoGrade::leLinhasVisiveis() {
    auto* m = dynamic_cast<ModeloSobDemanda*>(model());
    if (m == nullptr) return;
    int primeira = 0;
    int ultima = 0;
    if (faixaVisivel(primeira, ultima)) {
        // A screenful more on each side: scrolling finds its rows read.
        const int tela = ultima - primeira + 1;
        // Example: rows 20 to 39 in view give tela 20 and a request for rows 0 to 59; std::max
        // keeps the start from going below 0.
        m->leLinhas(std::max(0, primeira - tela), ultima + tela);
        if (expandirTodos_) expandeVisiveis(primeira, ultima);
    }
    std::vector<QPersistentModelIndex> abertas;  // expanded, nothing read under them yet
    std::vector<QPersistentModelIndex> aoFim;    // the last row read under them is in view
    const int altura = viewport()->height();
    // Indexes are collected first and read afterwards, because leMais inserts rows and shifts the
    // items being walked; QPersistentModelIndex keeps them pointing at the same rows through those
    // inserts.
    for (QModelIndex i = indexAt(QPoint(0, 0)); i.isValid(); i = indexBelow(i)) {
        if (visualRect(i).top() > altura) break;
        const QModelIndex linha = i.siblingAtColumn(0);
        if (isExpanded(linha) && m->rowCount(linha) == 0 && m->temMais(linha)) {
            abertas.emplace_back(linha);
        }
        const QModelIndex pai = linha.parent();
        // Pages under a row (a group's), once its last row read shows; the
        // first level was asked for above.
        if (pai.isValid() && linha.row() == m->rowCount(pai) - 1 && m->temMais(pai)) {
            aoFim.emplace_back(pai);
        }
    }
    for (const auto& linha : abertas) {
        // A row removed in the meantime has an invalid persistent index and is skipped.
        if (!linha.isValid()) continue;
        m->leMais(linha);
        // Nothing under it after all: no longer a row to expand.
        if (m->rowCount(linha) == 0) collapse(linha);
    }
    for (const auto& pai : aoFim) {
        // temMais is asked again because the reads above may already have changed it.
        if (pai.isValid() && m->temMais(pai)) m->leMais(pai);
    }
}

void VisaoGrade::resizeEvent(QResizeEvent* evento) {
    QTreeView::resizeEvent(evento);
    pedeLinhasVisiveis();
}

void VisaoGrade::paintEvent(QPaintEvent* evento) {
    QTreeView::paintEvent(evento);
    // The base paint runs first; the placeholder text is drawn over it only when there is no model
    // or the first level is empty.
    if (model() != nullptr && model()->rowCount() > 0) return;
    QPainter pintor(viewport());
    pintor.setPen(palette().color(QPalette::PlaceholderText));
    pintor.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignTop,
                    QStringLiteral("<Nenhum registro para mostrar>"));
}

}  // namespace fiscora
