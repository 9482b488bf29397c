/*
 * Writes journal lines into a QTextEdit, one paragraph per call, coloured and optionally bold, and
 * keeps the view scrolled to the end.
 */
#include "journal_janela.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include "ui/comum/texto_qt.h"

namespace fiscora {
namespace {

QColor corDe(CorJornal cor) {
    switch (cor) {
        case CorJornal::Verde:
            return QColor(0, 128, 0);
        case CorJornal::Roxo:
            return QColor(128, 0, 128);
        case CorJornal::Vermelho:
            return QColor(Qt::red);
        case CorJornal::Padrao:
            break;
    }
    // Padrao and any other value fall back to black.
    return QColor(Qt::black);
}

}  // namespace

JournalJanela::JournalJanela(QTextEdit& caixa) : caixa_(&caixa) {
    caixa.setReadOnly(true);
    caixa.setUndoRedoEnabled(false);
}

void JournalJanela::adiciona(std::string_view texto, CorJornal cor, bool negrito) {
    // QPointer turns null once the text box is destroyed, so later calls do nothing.
    if (caixa_.isNull()) return;
    // The journal texts carry Windows line breaks; each call is one
    // paragraph, and a break inside it becomes an empty line, as it reads.
    QString linha = qtexto(texto);
    linha.remove(QLatin1Char('\r'));
    if (linha.endsWith(QLatin1Char('\n'))) linha.chop(1);

    QTextCharFormat formato;
    formato.setForeground(corDe(cor));
    formato.setFontWeight(negrito ? QFont::Bold : QFont::Normal);
    QTextCursor cursor(caixa_->document());
    cursor.movePosition(QTextCursor::End);
    // No block is inserted before the first paragraph, so the box never starts with an empty line.
    // limpa resets the flag.
    if (!primeira_) cursor.insertBlock();
    primeira_ = false;
    cursor.insertText(linha, formato);
    caixa_->verticalScrollBar()->setValue(caixa_->verticalScrollBar()->maximum());
}

void JournalJanela::limpa() {
    if (!caixa_.isNull()) caixa_->clear();
    primeira_ = true;
}

}  // namespace fiscora
