#pragma once
// The "TfrmDEdA_r" window, the protocol: the authorisation protocol stored with a note or a
// CT-e (the consultation answer SEFAZ sent), field by field.

#include <QDialog>

#include "manifesto/visoes_documento.h"

namespace fiscora {

class ListaPropriedades;

class JanelaProtocolo final : public QDialog {
    Q_OBJECT
public:
    explicit JanelaProtocolo(const VisaoDocumento& visao, QWidget* pai = nullptr);

    ListaPropriedades& propriedades() { return *propriedades_; }

private:
    ListaPropriedades* propriedades_;
};

}  // namespace fiscora
