/*
 * A horizontal header that carries one filter editor per column in a band under the captions. The
 * band is as tall as the tallest editor's size hint. It is added to the header's size hint and
 * reserved as a bottom viewport margin, so captions paint above it. posiciona lays each editor
 * over its section whenever sections resize or move, or the geometry changes. A left press on a
 * caption is remembered; if the pointer then leaves above the header and a drag handler gives
 * data, the header's own column move is undone and a drag starts instead.
 */
#include "cabecalho_filtro.h"

#include <QAbstractScrollArea>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

namespace fiscora {

CabecalhoFiltro::CabecalhoFiltro(QWidget* pai) : QHeaderView(Qt::Horizontal, pai) {
    setSectionsMovable(true);
    setSectionsClickable(false);
    setStretchLastSection(false);
    connect(this, &QHeaderView::sectionResized, this, &CabecalhoFiltro::posiciona);
    connect(this, &QHeaderView::sectionMoved, this, &CabecalhoFiltro::posiciona);
    connect(this, &QHeaderView::geometriesChanged, this, &CabecalhoFiltro::posiciona);
}

void CabecalhoFiltro::defineEditores(std::vector<QWidget*> editores) {
    // The previous editors are deleted because the header owns them.
    for (QWidget* e : editores_) delete e;
    editores_ = std::move(editores);
    for (QWidget* e : editores_) e->setParent(this);
    updateGeometries();
}

QWidget* CabecalhoFiltro::editor(int coluna) const {
    if (coluna < 0 || static_cast<std::size_t>(coluna) >= editores_.size()) return nullptr;
    return editores_[static_cast<std::size_t>(coluna)];
}

void CabecalhoFiltro::mostraFiltro(bool mostrar) {
    visivel_ = mostrar;
    updateGeometries();
    updateGeometry();
    // The view lays its viewport out after the header's height.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(parentWidget())) {
        area->viewport()->update();
    }
    posiciona();
}

int CabecalhoFiltro::alturaEditor() const {
    int h = 0;
    // With no editors the band is 0 high, so showing the filter adds nothing.
    for (QWidget* e : editores_) h = std::max(h, e->sizeHint().height());
    return h;
}

QSize CabecalhoFiltro::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    if (visivel_) s.setHeight(s.height() + alturaEditor());
    return s;
}

void CabecalhoFiltro::updateGeometries() {
    // The bottom margin keeps the captions in the upper part, leaving the band free for the
    // editors.
    setViewportMargins(0, 0, 0, visivel_ ? alturaEditor() : 0);
    QHeaderView::updateGeometries();
    posiciona();
}

void CabecalhoFiltro::posiciona() {
    const int h = alturaEditor();
    for (std::size_t i = 0; i < editores_.size(); ++i) {
        const int coluna = static_cast<int>(i);
        QWidget* e = editores_[i];
        if (!visivel_ || isSectionHidden(coluna)) {
            e->hide();
            continue;
        }
        // Editors sit in the bottom band and follow the section's viewport position, so they
        // scroll with it. For example, a 60-pixel header with 24-pixel editors places them at y
        // 36.
        e->setGeometry(sectionViewportPosition(coluna), height() - h, sectionSize(coluna), h);
        e->show();
    }
}

void CabecalhoFiltro::mousePressEvent(QMouseEvent* evento) {
    secaoArrastada_ = -1;
    // A press on the border between two captions resizes a column.
    if (evento->button() == Qt::LeftButton && cursor().shape() != Qt::SplitHCursor) {
        inicioArraste_ = evento->position().toPoint();
        secaoArrastada_ = logicalIndexAt(inicioArraste_);
    }
    QHeaderView::mousePressEvent(evento);
}

void CabecalhoFiltro::mouseMoveEvent(QMouseEvent* evento) {
    const QPoint onde = evento->position().toPoint();
    // A negative y means the pointer is above the header's top edge; anywhere else the header
    // handles the move as usual.
    if (secaoArrastada_ < 0 || !arrasteParaFora_ || !(evento->buttons() & Qt::LeftButton) ||
        onde.y() >= 0) {
        QHeaderView::mouseMoveEvent(evento);
        return;
    }
    QMimeData* dados = arrasteParaFora_(secaoArrastada_);
    if (dados == nullptr) {
        QHeaderView::mouseMoveEvent(evento);
        return;
    }
    const int secao = secaoArrastada_;
    secaoArrastada_ = -1;
    // The header's own column move ends where it began: the column leaves
    // as a drag instead.
    QMouseEvent volta(QEvent::MouseMove, inicioArraste_, evento->globalPosition(), Qt::NoButton,
                      Qt::LeftButton, evento->modifiers());
    QHeaderView::mouseMoveEvent(&volta);
    QMouseEvent solta(QEvent::MouseButtonRelease, inicioArraste_, evento->globalPosition(),
                      Qt::LeftButton, Qt::NoButton, evento->modifiers());
    QHeaderView::mouseReleaseEvent(&solta);
    auto* arraste = new QDrag(this);
    arraste->setMimeData(dados);
    const QRect area(sectionViewportPosition(secao), 0, sectionSize(secao),
                     QHeaderView::sizeHint().height());
    arraste->setPixmap(viewport()->grab(area));
    // Blocks until the drop ends; the drag object is parented to the header.
    arraste->exec(Qt::MoveAction);
}

}  // namespace fiscora
