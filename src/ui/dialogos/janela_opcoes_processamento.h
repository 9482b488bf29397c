#pragma once
// The "TfrmDEdA_a" window, the processing-options dialog: five settings a manual folder run may
// change for that one run. It never writes the settings file; the run keeps
// the values it overrides and puts them back afterwards (GuardaOpcoesProcessamento).

#include <QDialog>

#include "core/configuracao.h"

class QCheckBox;

namespace fiscora {

class JanelaOpcoesProcessamento final : public QDialog {
    Q_OBJECT
public:
    explicit JanelaOpcoesProcessamento(Configuracao& config, QWidget* pai = nullptr);

    // "Confirmar": the boxes into the in-memory settings.
    void accept() override;

    QCheckBox& chkProcSubPastas() { return *procSubPastas_; }
    QCheckBox& chkDelArqEx() { return *delArqEx_; }
    QCheckBox& chkDelArqErro() { return *delArqErro_; }
    QCheckBox& chkDelArq() { return *delArq_; }
    QCheckBox& chkVerificar() { return *verificar_; }

private:
    Configuracao& config_;
    QCheckBox* procSubPastas_;
    QCheckBox* delArqEx_;
    QCheckBox* delArqErro_;
    QCheckBox* delArq_;
    QCheckBox* verificar_;
};

// Keeps the six values a manual run may change (the dialog's five and
// NProcXMLSP) and restores them when it goes, whatever the run did.
class GuardaOpcoesProcessamento {
public:
    explicit GuardaOpcoesProcessamento(Configuracao& config);
    ~GuardaOpcoesProcessamento();
    GuardaOpcoesProcessamento(const GuardaOpcoesProcessamento&) = delete;
    GuardaOpcoesProcessamento& operator=(const GuardaOpcoesProcessamento&) = delete;

private:
    Configuracao& config_;
    bool delArqErro_;
    bool nProcXMLSP_;
    bool procSubPastas_;
    bool delArq_;
    bool delArqEx_;
    bool verificar_;
};

}  // namespace fiscora
