/*
 * A read-only two-column table filled once from name/value fields, one row each, in the order
 * given, with single-row selection. valor() looks a value up by the name in the first column.
 */
#include "lista_propriedades.h"

#include <QHeaderView>

#include "ui/comum/texto_qt.h"

namespace fiscora {

ListaPropriedades::ListaPropriedades(const std::vector<CampoVisao>& campos, QWidget* pai)
    : QTableWidget(static_cast<int>(campos.size()), 2, pai) {
    setObjectName(QStringLiteral("lstPropriedades"));
    setHorizontalHeaderLabels({QStringLiteral("Propriedade"), QStringLiteral("Valor")});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < static_cast<int>(campos.size()); ++i) {
        const auto& c = campos[static_cast<std::size_t>(i)];
        setItem(i, 0, new QTableWidgetItem(qtexto(c.nome)));
        auto* valor = new QTableWidgetItem(qtexto(c.valor));
        // Long texts (a correction, a justification) read whole in the tip.
        valor->setToolTip(qtexto(c.valor));
        setItem(i, 1, valor);
    }
}

QString ListaPropriedades::valor(const QString& nome) const {
    for (int i = 0; i < rowCount(); ++i) {
        // A linear scan that returns the first match, so with duplicate names the earliest row
        // wins; both columns have items on every row because the constructor fills both.
        if (item(i, 0)->text() == nome) return item(i, 1)->text();
    }
    return {};
}

}  // namespace fiscora
