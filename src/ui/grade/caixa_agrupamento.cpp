/*
 * Drop target for column drags. The payload is the grid name and column joined by a colon under a
 * private MIME type. dadosArraste writes it and colunaDe reads it back. colunaDe returns -1 for
 * other grids, for text that is not a number and for columns the acceptance callback refuses.
 * Enter and move accept only readable payloads, a drop emits agrupaPor, and the column button's
 * click emits desagrupa.
 */
#include "caixa_agrupamento.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>

#include "ui/comum/texto_qt.h"

namespace fiscora {

const QString CaixaAgrupamento::kTipoColuna = QStringLiteral("application/x-fiscora-coluna");

QMimeData* CaixaAgrupamento::dadosArraste(const std::string& grade, int coluna) {
    auto* dados = new QMimeData;
    // A grid named "a" and column 3 give the bytes "a:3".
    dados->setData(kTipoColuna,
                   (qtexto(grade) + QLatin1Char(':') + QString::number(coluna)).toUtf8());
    return dados;
}

CaixaAgrupamento::CaixaAgrupamento(std::string grade, std::function<bool(int)> aceita, QWidget* pai)
    : QFrame(pai),
      grade_(std::move(grade)),
      aceita_(std::move(aceita)),
      dica_(new QLabel(QStringLiteral(
          "Arraste o cabeçalho de uma coluna até aqui para agrupar por essa coluna"))),
      coluna_(new QToolButton) {
    setObjectName(QStringLiteral("caixaAgrupamento"));
    setFrameShape(QFrame::StyledPanel);
    setAcceptDrops(true);
    dica_->setEnabled(false);
    coluna_->setObjectName(QStringLiteral("btnColunaAgrupada"));
    coluna_->setToolTip(QStringLiteral("Clique para desagrupar"));
    coluna_->hide();
    connect(coluna_, &QToolButton::clicked, this, &CaixaAgrupamento::desagrupa);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(coluna_);
    layout->addWidget(dica_);
    layout->addStretch();
}

void CaixaAgrupamento::mostraColuna(const QString& titulo) {
    // An empty caption still sets the text to the bare cross, but the button is then hidden and
    // the hint shown.
    coluna_->setText(titulo + QStringLiteral("  \u2715"));
    coluna_->setVisible(!titulo.isEmpty());
    dica_->setVisible(titulo.isEmpty());
}

int CaixaAgrupamento::colunaDe(const QMimeData* dados) const {
    if (dados == nullptr || !dados->hasFormat(kTipoColuna)) return -1;
    const QString texto = QString::fromUtf8(dados->data(kTipoColuna));
    // Splitting at the last colon lets a grid name that itself contains colons still match.
    const auto separador = texto.lastIndexOf(QLatin1Char(':'));
    // A header of another grid names columns of its own.
    if (separador < 0 || texto.left(separador) != qtexto(grade_)) return -1;
    bool ok = false;
    const int coluna = texto.mid(separador + 1).toInt(&ok);
    // Without an acceptance callback every column is refused.
    return ok && aceita_ && aceita_(coluna) ? coluna : -1;
}

void CaixaAgrupamento::dragEnterEvent(QDragEnterEvent* evento) {
    if (colunaDe(evento->mimeData()) >= 0) evento->acceptProposedAction();
}

void CaixaAgrupamento::dragMoveEvent(QDragMoveEvent* evento) {
    if (colunaDe(evento->mimeData()) >= 0) evento->acceptProposedAction();
}

void CaixaAgrupamento::dropEvent(QDropEvent* evento) {
    const int coluna = colunaDe(evento->mimeData());
    if (coluna < 0) return;
    evento->acceptProposedAction();
    emit agrupaPor(coluna);
}

}  // namespace fiscora
