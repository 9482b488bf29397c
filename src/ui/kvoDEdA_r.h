#pragma once
// The protocol window: the authorisation protocol stored with a note or a
// CT-e (the consultation answer SEFAZ sent), field by field.

#include <QDialog>

#include "manifesto/visoes_documento.h"

namespace fiscora {

class ListaPropriedades;

class TfrmDEdA_r final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDEdA_r(const VisaoDocumento& visao, QWidget* pai = nullptr);

    ListaPropriedades& propriedades() { return *propriedades_; }

private:
    ListaPropriedades* propriedades_;
};

}  // namespace fiscora
