#pragma once
// The "TfrmDEdA_q" window, the cancellation and correction letter: the event stored with a
// note, field by field, on one page named after the event.

#include <QDialog>

#include "manifesto/visoes_documento.h"

class QTabWidget;

namespace fiscora {

class ListaPropriedades;

class JanelaCancelamentoCce final : public QDialog {
    Q_OBJECT
public:
    explicit JanelaCancelamentoCce(const VisaoDocumento& visao, QWidget* pai = nullptr);

    ListaPropriedades& propriedades() { return *propriedades_; }
    QString pagina() const;

private:
    QTabWidget* paginas_;
    ListaPropriedades* propriedades_;
};

}  // namespace fiscora
