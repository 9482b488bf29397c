#pragma once
// The "TfrmKvoNfeM_c" window, the distribution query's options: from the last NSU seen (the
// default), the last three months, or one specific NSU; with the stored NSU and the environment
// shown for reference.

#include <QDialog>
#include <string>

#include "manifesto/consulta_destinadas.h"

class QLineEdit;
class QRadioButton;

namespace fiscora {

class JanelaOpcoesDistribuicao final : public QDialog {
    Q_OBJECT
public:
    // `ultimoNSU`: the stored NSU; `producao`: Ambiente 1.
    JanelaOpcoesDistribuicao(const std::string& ultimoNSU, bool producao, QWidget* pai = nullptr);

    // The chosen start; nothing while the specific NSU is not 1 to 15 digits.
    std::optional<OpcoesDestinadas> opcoes() const;

    QRadioButton& rbUltimo() { return *ultimo_; }
    QRadioButton& rbTresMeses() { return *tresMeses_; }
    QRadioButton& rbEspecifico() { return *especifico_; }
    QLineEdit& edtNSU() { return *nsu_; }
    QLineEdit& edtUltimoNSU() { return *ultimoNsu_; }

private:
    void confirma();

    QRadioButton* ultimo_;
    QRadioButton* tresMeses_;
    QRadioButton* especifico_;
    QLineEdit* nsu_;
    QLineEdit* ultimoNsu_;
};

}  // namespace fiscora
