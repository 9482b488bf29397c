/*
 * Shows the ERP's queued integration requests, one grid row each, and fills in each SEFAZ result
 * as it arrives while a bar tracks progress. As an AcompanhamentoIntegracao it expects iniciaFila
 * once with the whole queue, then concluiPedido for each request by its index in that same vector,
 * then encerraFila, which closes the window. Every step pumps the event loop so the window
 * repaints while the work runs on the calling thread.
 */
#include "janela_integracao_erp.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/comum/texto_qt.h"

namespace fiscora {
namespace {

// Column indices; kColunas comes last so it equals the column count, 8.
enum Coluna { kId, kChave, kCnpj, kEvento, kOrgao, kStatus, kJustificativa, kMotivo, kColunas };

}  // namespace

JanelaIntegracaoErp::JanelaIntegracaoErp(QWidget* pai)
    : QDialog(pai),
      grade_(new QTableWidget(0, kColunas)),
      barra_(new QProgressBar),
      iniciar_(new QPushButton(QStringLiteral("Iniciar"))) {
    setObjectName(QStringLiteral("frmDEdA_qlv"));
    setWindowTitle(QStringLiteral("Fiscora - Integração Quilvar"));
    // ApplicationModal blocks input to other windows even though iniciaFila shows the window with
    // show() rather than exec().
    setWindowModality(Qt::ApplicationModal);
    resize(900, 400);
    grade_->setObjectName(QStringLiteral("grdPedidos"));
    grade_->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Chave"),
                                       QStringLiteral("CNPJ Emitente"), QStringLiteral("Evento"),
                                       QStringLiteral("Orgão"), QStringLiteral("Status"),
                                       QStringLiteral("Justificativa"), QStringLiteral("Motivo")});
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->verticalHeader()->hide();
    grade_->horizontalHeader()->setSectionResizeMode(kMotivo, QHeaderView::Stretch);
    barra_->setObjectName(QStringLiteral("pbIntegracao"));
    iniciar_->setObjectName(QStringLiteral("btnIniciar"));
    // Hidden and connected to nothing.
    iniciar_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grade_, 1);
    layout->addWidget(barra_);
    layout->addWidget(iniciar_);
}

QString JanelaIntegracaoErp::textoEvento(int evento) {
    switch (evento) {
        case 1:
            return QStringLiteral("Confirmação da op.");
        case 2:
            return QStringLiteral("Desconhecimento da op.");
        case 3:
            return QStringLiteral("Op. Não Realizada");
        case 4:
            return QStringLiteral("Ciência da operação");
        default:
            // Codes without a name show as their number, e.g. 7 shows "7".
            return QString::number(evento);
    }
}

void JanelaIntegracaoErp::iniciaFila(const std::vector<PedidoIntegracao>& pedidos) {
    grade_->setRowCount(static_cast<int>(pedidos.size()));
    for (int i = 0; i < grade_->rowCount(); ++i) {
        const PedidoIntegracao& p = pedidos[static_cast<std::size_t>(i)];
        const auto celula = [&](int coluna, const QString& texto) {
            grade_->setItem(i, coluna, new QTableWidgetItem(texto));
        };
        celula(kId, QString::number(p.id));
        celula(kChave, qtexto(p.chave));
        celula(kCnpj, qtexto(p.cnpj));
        celula(kEvento, textoEvento(p.evento));
        celula(kOrgao, QString::number(p.orgao));
        // Every row starts as "999" and keeps it until concluiPedido writes a real code.
        celula(kStatus, QStringLiteral("999"));
        celula(kJustificativa, qtexto(p.justificativa));
        // The motive cell is created empty so every row has an item in that column before any
        // result.
        celula(kMotivo, {});
    }
    // max(..., 1) keeps the range non-zero for an empty queue; a 0..0 range would make
    // QProgressBar show its busy animation.
    barra_->setRange(0, std::max(grade_->rowCount(), 1));
    barra_->setValue(0);
    show();
    QCoreApplication::processEvents();
}

void JanelaIntegracaoErp::concluiPedido(std::size_t indice, std::optional<int> cStat,
                                        std::string_view motivo) {
    const int linha = static_cast<int>(indice);
    // An index past the rows created by iniciaFila is ignored.
    if (linha >= grade_->rowCount()) return;
    // A request that could not be sent stays pending (999) for the next run.
    if (cStat) grade_->setItem(linha, kStatus, new QTableWidgetItem(QString::number(*cStat)));
    grade_->setItem(linha, kMotivo, new QTableWidgetItem(qtexto(motivo)));
    // The bar is set from the index rather than counted up, clamped to the maximum: with 3
    // requests, indice 2 sets it to 3, full.
    barra_->setValue(std::min(linha + 1, barra_->maximum()));
    QCoreApplication::processEvents();
}

void JanelaIntegracaoErp::encerraFila() {
    close();
}

}  // namespace fiscora
