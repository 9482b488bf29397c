#pragma once
// The "TfrmKvoNfeM_l" window, the manifestation events of one note: the manifest row's fields, read
// only, and the history of the events sent for it with SEFAZ's answers.

#include <QDialog>

#include "consulta/eventos_manifesto.h"

class QFormLayout;
class QLineEdit;
class QTableWidget;

namespace fiscora {

class JanelaHistoricoEventos final : public QDialog {
    Q_OBJECT
public:
    explicit JanelaHistoricoEventos(const NotaManifesto& nota, QWidget* pai = nullptr);

    // The field of a caption ("Chave", "Situação Manifesto", ...); null when none.
    QLineEdit* campo(const QString& rotulo) const;
    QTableWidget& eventos() { return *eventos_; }

private:
    QFormLayout* campos_;
    QTableWidget* eventos_;
};

}  // namespace fiscora
