/*
 * Lets the user choose where a distribution query starts and hands that choice back as
 * OpcoesDestinadas. "From the last NSU" is checked at start, and the NSU field is enabled only
 * while the specific-NSU choice is on. "Consultar" goes through confirma, which accepts only when
 * opcoes() yields a value, so after an Accepted exec() the caller can read opcoes() and get one.
 */
#include "janela_opcoes_distribuicao.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "manifesto/nsu_empresa.h"
#include "ui/comum/texto_qt.h"

namespace fiscora {

JanelaOpcoesDistribuicao::JanelaOpcoesDistribuicao(const std::string& ultimoNSU, bool producao,
                                                   QWidget* pai)
    : QDialog(pai),
      ultimo_(new QRadioButton(QStringLiteral("Pesquisar a partir do último registro consultado"))),
      tresMeses_(new QRadioButton(QStringLiteral("Pesquisar os últimos 3 meses"))),
      especifico_(
          new QRadioButton(QStringLiteral("Pesquisar a partir de um registro (NSU) específico"))),
      nsu_(new QLineEdit),
      ultimoNsu_(new QLineEdit(qtexto(nsuSemZeros(ultimoNSU)))) {
    setObjectName(QStringLiteral("frmKvoNfeM_c"));
    setWindowTitle(QStringLiteral("Fiscora - Consulta Manifestação Destinatário"));
    ultimo_->setObjectName(QStringLiteral("rbUltimoNSU"));
    tresMeses_->setObjectName(QStringLiteral("rbUltimos3Meses"));
    especifico_->setObjectName(QStringLiteral("rbNSUEspecifico"));
    nsu_->setObjectName(QStringLiteral("edtNSU"));
    // The validator limits typing to at most 15 digits but accepts an empty field, which is why
    // opcoes() still checks nsuValido; parented to the field, it is destroyed with it.
    nsu_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,15}")), nsu_));
    nsu_->setEnabled(false);
    ultimoNsu_->setObjectName(QStringLiteral("edtUltimoNSU"));
    ultimoNsu_->setReadOnly(true);
    ultimo_->setChecked(true);
    // toggled fires on both check and uncheck, so the field is enabled and disabled together with
    // its radio button.
    connect(especifico_, &QRadioButton::toggled, nsu_, &QLineEdit::setEnabled);

    auto* ambiente =
        new QLabel(producao ? QStringLiteral("Produção") : QStringLiteral("Homologação"));
    ambiente->setObjectName(QStringLiteral("lblAmbiente"));
    // Only production gets the highlighted style; homologation stays in the default look.
    if (producao) ambiente->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    auto* obs =
        new QLabel(QStringLiteral("Obs: Para controle do consumo indevido desta pesquisa, "
                                  "é possível utilizá-la uma vez a cada 60 minutos."));
    obs->setWordWrap(true);

    auto* consultar = new QPushButton(QStringLiteral("Consultar"));
    consultar->setObjectName(QStringLiteral("btnConsultar"));
    // Pressing Enter triggers "Consultar".
    consultar->setDefault(true);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"));
    fechar->setObjectName(QStringLiteral("btnFechar"));
    connect(consultar, &QPushButton::clicked, this, &JanelaOpcoesDistribuicao::confirma);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Ambiente :"), ambiente);
    form->addRow(QStringLiteral("Último NSU"), ultimoNsu_);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(consultar);
    botoes->addWidget(fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ultimo_);
    layout->addWidget(tresMeses_);
    layout->addWidget(especifico_);
    layout->addWidget(nsu_);
    layout->addWidget(obs);
    layout->addLayout(botoes);
}

std::optional<OpcoesDestinadas> JanelaOpcoesDistribuicao::opcoes() const {
    // When neither of the two branches below applies, o is returned as default-constructed; that
    // is how the last-NSU choice is given back.
    OpcoesDestinadas o;
    if (tresMeses_->isChecked()) {
        o.inicio = InicioConsulta::Ultimos3Meses;
    } else if (especifico_->isChecked()) {
        const std::string nsu = utf8(nsu_->text().trimmed());
        // An NSU that nsuValido rejects, such as an empty field, gives no options at all even
        // though a start was chosen.
        if (!nsuValido(nsu)) return std::nullopt;
        o.inicio = InicioConsulta::NSUEspecifico;
        o.nsuEspecifico = nsu;
    }
    return o;
}

void JanelaOpcoesDistribuicao::confirma() {
    // A specific NSU must be one; the field says so by keeping the focus.
    if (!opcoes()) {
        nsu_->setFocus();
        return;
    }
    // Reached only with valid options, so exec() ends with Accepted.
    accept();
}

}  // namespace fiscora
