/*
 * Shows progress while events are sent to SEFAZ. The constructor lays out a two-column result
 * grid, a bar sized by `total` and two buttons. The caller then calls `resultado` once per
 * document to add a row and advance the bar, `status` for messages, and finally `encerra`. Both
 * `resultado` and `status` process pending events, so the window repaints and Interromper clicks
 * are handled while the caller's loop runs.
 */
#include "janela_envio_eventos.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/comum/texto_qt.h"

namespace fiscora {

JanelaEnvioEventos::JanelaEnvioEventos(const QString& titulo, int total, QWidget* pai)
    : QDialog(pai),
      titulo_(new QLabel(titulo)),
      grade_(new QTableWidget(0, 2)),
      status_(new QLabel),
      barra_(new QProgressBar),
      interromper_(new QPushButton(QStringLiteral("Interromper"))),
      fechar_(new QPushButton(QStringLiteral("Fechar"))) {
    setObjectName(QStringLiteral("frmKvoNfeM_e"));
    setWindowTitle(QStringLiteral("Fiscora - Processar eventos"));
    resize(640, 400);
    titulo_->setObjectName(QStringLiteral("lblTitulo"));
    QFont fonte = titulo_->font();
    fonte.setBold(true);
    titulo_->setFont(fonte);
    grade_->setObjectName(QStringLiteral("grdEventos"));
    grade_->setHorizontalHeaderLabels({QStringLiteral("Chave NFe"), QStringLiteral("Resultado")});
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->verticalHeader()->hide();
    grade_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grade_->horizontalHeader()->setStretchLastSection(true);
    status_->setObjectName(QStringLiteral("lblStatus"));
    barra_->setObjectName(QStringLiteral("prgEventos"));
    // A total of 0 would make the range 0..0, which Qt draws as a busy indicator; a maximum of 1
    // keeps the bar at 0 of 1.
    barra_->setRange(0, std::max(total, 1));
    barra_->setValue(0);
    interromper_->setObjectName(QStringLiteral("btnInterromper"));
    fechar_->setObjectName(QStringLiteral("btnFechar"));
    // Only raises `parar_`; the sending loop has to read it to stop.
    connect(interromper_, &QPushButton::clicked, this, [this] { parar_ = true; });
    // Accepts the dialog, ending the modal run that follows `encerra`.
    connect(fechar_, &QPushButton::clicked, this, &QDialog::accept);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(barra_, 1);
    botoes->addWidget(interromper_);
    botoes->addWidget(fechar_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo_);
    layout->addWidget(grade_, 1);
    layout->addWidget(status_);
    layout->addLayout(botoes);
}

void JanelaEnvioEventos::status(std::string_view texto) {
    status_->setText(qtexto(texto));
    QCoreApplication::processEvents();
}

void JanelaEnvioEventos::resultado(std::string_view chave, std::string_view texto) {
    const int linha = grade_->rowCount();
    grade_->insertRow(linha);
    grade_->setItem(linha, 0, new QTableWidgetItem(qtexto(chave)));
    grade_->setItem(linha, 1, new QTableWidgetItem(qtexto(texto)));
    // Clamped: with a total of 3, a fourth result leaves the bar at 3.
    barra_->setValue(std::min(barra_->value() + 1, barra_->maximum()));
    QCoreApplication::processEvents();
}

void JanelaEnvioEventos::encerra() {
    status_->setText(QStringLiteral("Processo encerrado"));
    // Fechar stays enabled so the user can close after reading the results.
    interromper_->setEnabled(false);
}

}  // namespace fiscora
