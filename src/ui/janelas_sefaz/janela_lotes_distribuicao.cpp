/*
 * Follows a distribution query batch by batch: iniciaLote appends a row and resets the bar to that
 * batch's document count, avancaDocumento steps the bar, concluiLote fills the result, and encerra
 * ends the run. concluiLote always writes the last row, so each batch's iniciaLote must be
 * followed by its concluiLote before the next batch starts. parar_ is set only by "Interromper"
 * and is read by the query through parar().
 */
#include "janela_lotes_distribuicao.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "manifesto/nsu_empresa.h"
#include "ui/comum/texto_qt.h"

namespace fiscora {

JanelaLotesDistribuicao::JanelaLotesDistribuicao(QWidget* pai)
    : QDialog(pai),
      grade_(new QTableWidget(0, 4)),
      maxNsu_(new QLineEdit),
      barra_(new QProgressBar),
      lote_(new QLabel(QStringLiteral("Processando lote"))),
      interromper_(new QPushButton(QStringLiteral("Interromper"))),
      fechar_(new QPushButton(QStringLiteral("Fechar"))) {
    setObjectName(QStringLiteral("frmKvoNfeM_r"));
    setWindowTitle(QStringLiteral("Fiscora - Consulta MD-e"));
    resize(640, 420);
    grade_->setObjectName(QStringLiteral("grdLotes"));
    grade_->setHorizontalHeaderLabels({QStringLiteral("Nro. lote"), QStringLiteral("Data"),
                                       QStringLiteral("Resultado"), QStringLiteral("NSU")});
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->verticalHeader()->hide();
    grade_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    maxNsu_->setObjectName(QStringLiteral("edtMaxNSU"));
    maxNsu_->setReadOnly(true);
    lote_->setObjectName(QStringLiteral("lblLote"));
    interromper_->setObjectName(QStringLiteral("btnInterromper"));
    fechar_->setObjectName(QStringLiteral("btnFechar"));
    // "Fechar" stays disabled until encerra, so the dialog cannot be accepted while batches are
    // still running.
    fechar_->setEnabled(false);
    // Works once: the button is disabled and parar_ stays true, and nothing in this class resets
    // it, so one window serves one query.
    connect(interromper_, &QPushButton::clicked, this, [this] {
        interromper_->setText(QStringLiteral("Aguarde.."));
        interromper_->setEnabled(false);
        parar_ = true;
    });
    connect(fechar_, &QPushButton::clicked, this, &QDialog::accept);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Max. NSU"), maxNsu_);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lote_, 1);
    botoes->addWidget(interromper_);
    botoes->addWidget(fechar_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grade_, 1);
    layout->addLayout(form);
    layout->addWidget(barra_);
    layout->addLayout(botoes);
}

void JanelaLotesDistribuicao::iniciaLote(int numero, std::string_view maxNSU, int documentos) {
    const int linha = grade_->rowCount();
    grade_->insertRow(linha);
    grade_->setItem(linha, 0, new QTableWidgetItem(QString::number(numero)));
    // Column 2 holds a placeholder until concluiLote; the date and NSU columns have no items until
    // then.
    grade_->setItem(linha, 2, new QTableWidgetItem(QStringLiteral("Processando...")));
    lote_->setText(QStringLiteral("Processando lote ") + QString::number(numero));
    // The NSU is shown with its leading zeros stripped by nsuSemZeros.
    maxNsu_->setText(qtexto(nsuSemZeros(maxNSU)));
    // A batch with 0 documents still gets a 0..1 range, avoiding QProgressBar's busy mode.
    barra_->setRange(0, std::max(documentos, 1));
    barra_->setValue(0);
    QCoreApplication::processEvents();
}

void JanelaLotesDistribuicao::avancaDocumento() {
    // Clamped, so calls beyond the batch's document count leave the bar full instead of past it.
    barra_->setValue(std::min(barra_->value() + 1, barra_->maximum()));
    QCoreApplication::processEvents();
}

void JanelaLotesDistribuicao::concluiLote(int processados, int incluidos, std::string_view nsu,
                                          std::string_view dataLote) {
    // The row opened by the latest iniciaLote; before any batch there is no row and nothing is
    // written.
    const int linha = grade_->rowCount() - 1;
    if (linha < 0) return;
    // Both counts zero gives the "none found" text; 5 processed and 3 included gives "5
    // documento(s) processado(s) - 3 documento(s) incluido(s)".
    const QString resultado =
        processados == 0 && incluidos == 0
            ? QStringLiteral("Nenhum documento encontrado nesse lote")
            : QStringLiteral("%1 documento(s) processado(s) - %2 documento(s) incluido(s)")
                  .arg(processados)
                  .arg(incluidos);
    grade_->setItem(linha, 1, new QTableWidgetItem(qtexto(dataLote)));
    grade_->setItem(linha, 2, new QTableWidgetItem(resultado));
    grade_->setItem(linha, 3, new QTableWidgetItem(qtexto(nsuSemZeros(nsu))));
    QCoreApplication::processEvents();
}

void JanelaLotesDistribuicao::encerra(bool maisDocumentos) {
    // true means the run stopped with documents still pending, so the label says it was
    // interrupted.
    lote_->setText(maisDocumentos ? QStringLiteral("Processo interrompido")
                                  : QStringLiteral("Processo encerrado"));
    barra_->setValue(0);
    fechar_->setEnabled(true);
    interromper_->setEnabled(false);
}

}  // namespace fiscora
