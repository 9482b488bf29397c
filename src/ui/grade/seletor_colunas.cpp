/*
 * Lists a header's columns as checkable items and hides or shows each header section as its item
 * is checked or cleared. sincroniza creates the items in column order, so an item's list row is
 * its column number, and the itemChanged handler relies on that.
 */
#include "seletor_colunas.h"

#include <QHeaderView>
#include <QListWidget>
#include <QVBoxLayout>

namespace fiscora {

SeletorColunas::SeletorColunas(QHeaderView& cabecalho, QWidget* pai)
    : QDialog(pai, Qt::Tool), cabecalho_(cabecalho), lista_(new QListWidget) {
    setWindowTitle(QStringLiteral("Seletor de colunas"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lista_);
    sincroniza();
    connect(lista_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int coluna = lista_->row(item);
        cabecalho_.setSectionHidden(coluna, item->checkState() != Qt::Checked);
    });
}

void SeletorColunas::sincroniza() {
    // Signals are blocked so that setting the initial check states does not run the itemChanged
    // handler and touch the header.
    const QSignalBlocker bloqueio(lista_);
    lista_->clear();
    auto* modelo = cabecalho_.model();
    for (int c = 0; modelo != nullptr && c < modelo->columnCount(); ++c) {
        auto* item = new QListWidgetItem(modelo->headerData(c, Qt::Horizontal).toString(), lista_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(cabecalho_.isSectionHidden(c) ? Qt::Unchecked : Qt::Checked);
    }
}

}  // namespace fiscora
