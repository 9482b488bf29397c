#pragma once
// A read-only two-column list of an XML answer's fields ("Propriedade",
// "Valor"), as the protocol, cancellation and correction-letter windows
// show them.

#include <QTableWidget>
#include <vector>

#include "manifesto/visoes_documento.h"

namespace fiscora {

class ListaPropriedades final : public QTableWidget {
    Q_OBJECT
public:
    explicit ListaPropriedades(const std::vector<CampoVisao>& campos, QWidget* pai = nullptr);

    // The value shown for a field; empty when the list has no such field.
    QString valor(const QString& nome) const;
};

}  // namespace fiscora
