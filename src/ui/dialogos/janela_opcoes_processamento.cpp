/*
 * Edits five processing switches of the in-memory settings through check boxes, and offers a guard
 * that puts those switches back later. The dialog reads the settings once when it is built and
 * writes all five back only in accept. Cancelar or closing the window therefore leaves the
 * settings untouched. GuardaOpcoesProcessamento copies six switches on construction and writes
 * them back in its destructor. A run that creates the guard before showing the dialog thus uses
 * the chosen values for its own length, and the earlier values return when the guard is destroyed,
 * also during stack unwinding.
 */
#include "janela_opcoes_processamento.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace fiscora {
namespace {

// Builds one box with its object name and starting state; the group's layout takes ownership when
// the box is added.
QCheckBox* caixa(const char* nome, const QString& rotulo, bool marcada) {
    auto* c = new QCheckBox(rotulo);
    c->setObjectName(QLatin1String(nome));
    c->setChecked(marcada);
    return c;
}

}  // namespace

JanelaOpcoesProcessamento::JanelaOpcoesProcessamento(Configuracao& config, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint),
      config_(config),
      procSubPastas_(caixa("chkProcSubPastas", QStringLiteral("Processar subpastas"),
                           config.Saidas.ProcSubPastas)),
      delArqEx_(caixa("chkDelArqEx", QStringLiteral("Eliminar arquivos quando já existe "),
                      config.Saidas.DelArqEx)),
      delArqErro_(caixa("chkDelArqErro", QStringLiteral("Eliminar arquivos com erro"),
                        config.Processamento.DelArqErro)),
      delArq_(caixa("chkDelArq", QStringLiteral("Eliminar arquivos processados"),
                    config.Saidas.DelArq)),
      verificar_(caixa("chkVerificar", QStringLiteral("Consultar Protocolo no SEFAZ"),
                       config.SEFAZ.Verificar)) {
    setObjectName(QStringLiteral("frmDEdA_a"));
    setWindowTitle(QStringLiteral("Fiscora - Opções de processamento"));
    setMinimumSize(320, 280);

    auto* diretorio = new QGroupBox(QStringLiteral("Diretório"));
    auto* d = new QVBoxLayout(diretorio);
    // The four folder switches go under "Diretório"; verificar_ alone goes under "SEFAZ".
    for (QCheckBox* c : {procSubPastas_, delArqEx_, delArqErro_, delArq_}) d->addWidget(c);
    auto* sefaz = new QGroupBox(QStringLiteral("SEFAZ"));
    auto* s = new QVBoxLayout(sefaz);
    s->addWidget(verificar_);

    auto* confirmar = new QPushButton(QStringLiteral("Confirmar"));
    confirmar->setObjectName(QStringLiteral("btnConfirmar"));
    confirmar->setDefault(true);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"));
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(confirmar, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(confirmar);
    botoes->addWidget(cancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(diretorio);
    layout->addWidget(sefaz);
    layout->addStretch();
    layout->addLayout(botoes);
}

// The settings change only here; reject is not overridden, so a cancel writes nothing.
void JanelaOpcoesProcessamento::accept() {
    config_.Saidas.ProcSubPastas = procSubPastas_->isChecked();
    config_.Saidas.DelArqEx = delArqEx_->isChecked();
    config_.Processamento.DelArqErro = delArqErro_->isChecked();
    config_.Saidas.DelArq = delArq_->isChecked();
    config_.SEFAZ.Verificar = verificar_->isChecked();
    // Called last, so the settings already hold the new values when exec returns Accepted.
    QDialog::accept();
}

// NProcXMLSP is kept as well, although the dialog has no box for it.
GuardaOpcoesProcessamento::GuardaOpcoesProcessamento(Configuracao& config)
    : config_(config),
      delArqErro_(config.Processamento.DelArqErro),
      nProcXMLSP_(config.Processamento.NProcXMLSP),
      procSubPastas_(config.Saidas.ProcSubPastas),
      delArq_(config.Saidas.DelArq),
      delArqEx_(config.Saidas.DelArqEx),
      verificar_(config.SEFAZ.Verificar) {}

// Writes every kept value back unconditionally, over whatever the dialog or the run set; copying
// is deleted, so one guard does one restore.
GuardaOpcoesProcessamento::~GuardaOpcoesProcessamento() {
    config_.Processamento.DelArqErro = delArqErro_;
    config_.Processamento.NProcXMLSP = nProcXMLSP_;
    config_.Saidas.ProcSubPastas = procSubPastas_;
    config_.Saidas.DelArq = delArq_;
    config_.Saidas.DelArqEx = delArqEx_;
    config_.SEFAZ.Verificar = verificar_;
}

}  // namespace fiscora
