/*
 * Builds the export chooser as a checkable list of five rows plus a PDF box, and turns the ticks
 * into a TiposExportacao only when a button closes the window. While the window is open, mudouItem
 * reacts only to the last row: ticking it clears and disables the four kinds, and unticking it
 * enables them again. confirma reads every row at that moment, so a ticked last row sets all four
 * kinds even though their own boxes are empty. cancela clears the kinds but keeps the PDF box's
 * state.
 */
#include "janela_escolha_exportacao.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace fiscora {
namespace {

constexpr int kTodos = 4;

bool marcado(QListWidgetItem& item) {
    return item.checkState() == Qt::Checked;
}

}  // namespace

JanelaEscolhaExportacao::JanelaEscolhaExportacao(bool gerarPdf, QWidget* pai)
    : QDialog(pai), lista_(new QListWidget), pdf_(new QCheckBox(QStringLiteral("Gerar PDF"))) {
    setObjectName(QStringLiteral("frmDEdA_e"));
    setWindowTitle(QStringLiteral("Fiscora - Exportar NF-e"));
    lista_->setObjectName(QStringLiteral("lstTipos"));
    pdf_->setObjectName(QStringLiteral("chkGerarPDF"));
    pdf_->setChecked(gerarPdf);
    // Seeded here too, so geraPdf reports the starting value even before either button is pressed.
    escolha_.pdf = gerarPdf;
    for (const char* rotulo :
         {"NFe - Nota Fiscal Eletrônica", "CTe - Conhecimento de Transporte Eletrônico",
          "CCe - Carta de Correção Eletrônica", "Cancelamento", "Todos"}) {
        auto* item = new QListWidgetItem(QString::fromUtf8(rotulo), lista_);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    // All initial check states are set before itemChanged is connected, so none of them reach
    // mudouItem.
    item(0).setCheckState(Qt::Checked);
    connect(lista_, &QListWidget::itemChanged, this, &JanelaEscolhaExportacao::mudouItem);

    auto* confirmar = new QPushButton(QStringLiteral("&Confirmar"));
    confirmar->setObjectName(QStringLiteral("btnConfirmar"));
    confirmar->setDefault(true);
    auto* cancelar = new QPushButton(QStringLiteral("C&ancelar"));
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(confirmar, &QPushButton::clicked, this, &JanelaEscolhaExportacao::confirma);
    connect(cancelar, &QPushButton::clicked, this, &JanelaEscolhaExportacao::cancela);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(confirmar);
    botoes->addWidget(cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Selecionar arquivos para exportação")));
    layout->addWidget(lista_);
    layout->addWidget(pdf_);
    layout->addLayout(botoes);
}

QListWidgetItem& JanelaEscolhaExportacao::item(int i) {
    return *lista_->item(i);
}

bool JanelaEscolhaExportacao::algumTipo() const {
    return escolha_.nfe || escolha_.cte || escolha_.cartaCorrecao || escolha_.cancelamento;
}

void JanelaEscolhaExportacao::mudouItem(QListWidgetItem* mudado) {
    // Ticks on the four kinds need no handling while the window is open; confirma reads them at
    // the end.
    if (mudado != lista_->item(kTodos)) return;
    const bool todos = marcado(*mudado);
    // Blocks itemChanged while the four rows change, so this slot is not re-entered once for each
    // of them.
    const QSignalBlocker bloqueio(lista_);
    for (int i = 0; i < kTodos; ++i) {
        QListWidgetItem& tipo = item(i);
        if (todos) tipo.setCheckState(Qt::Unchecked);
        tipo.setFlags(todos ? Qt::ItemIsUserCheckable
                            : Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    }
}

void JanelaEscolhaExportacao::confirma() {
    // Example: only row 4 ticked gives true for nfe, cte, cartaCorrecao and cancelamento; rows 0
    // and 2 ticked give nfe and cartaCorrecao only.
    const bool todos = marcado(item(kTodos));
    escolha_.nfe = todos || marcado(item(0));
    escolha_.cte = todos || marcado(item(1));
    escolha_.cartaCorrecao = todos || marcado(item(2));
    escolha_.cancelamento = todos || marcado(item(3));
    escolha_.pdf = pdf_->isChecked();
    accept();
}

void JanelaEscolhaExportacao::cancela() {
    // All four kinds false, so algumTipo returns false after a cancel.
    escolha_.nfe = escolha_.cte = escolha_.cartaCorrecao = escolha_.cancelamento = false;
    escolha_.pdf = pdf_->isChecked();
    reject();
}

}  // namespace fiscora
