/*
 * Shows a tool dialog with one checkable item per column of the table view's model, titled with
 * that column's header text. An item's row in the list is its column number. Checking or
 * unchecking an item shows or hides that header section. sincroniza rebuilds the items from the
 * current model and hidden state, so it has to run again after the view's model or its columns
 * change.
 */
#include "seletor_colunas.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace fiscora {

SeletorColunas::SeletorColunas(QTableView& visao, QWidget* pai)
    : QDialog(pai, Qt::Tool), visao_(visao), lista_(new QListWidget) {
    setWindowTitle(QStringLiteral("Seletor de colunas"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lista_);
    sincroniza();
    connect(lista_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int coluna = lista_->row(item);
        visao_.horizontalHeader()->setSectionHidden(coluna, item->checkState() != Qt::Checked);
    });
}

void SeletorColunas::sincroniza() {
    // Signals are blocked while items are created and checked; otherwise each new check state
    // would reach the itemChanged handler and hide or show sections mid-rebuild.
    const QSignalBlocker bloqueio(lista_);
    lista_->clear();
    auto* modelo = visao_.model();
    // A view with no model yields an empty list.
    for (int c = 0; modelo != nullptr && c < modelo->columnCount(); ++c) {
        auto* item = new QListWidgetItem(modelo->headerData(c, Qt::Horizontal).toString(), lista_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(visao_.horizontalHeader()->isSectionHidden(c) ? Qt::Unchecked
                                                                          : Qt::Checked);
    }
}

}  // namespace fiscora
