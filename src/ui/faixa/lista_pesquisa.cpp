/*
 * Implements the search-as-you-type pick list. Each edit marks the entries stale and restarts a
 * 250 ms single-shot timer. When the timer fires, or when the list is opened while stale, the
 * search runs on the trimmed text and its results replace the entries without touching what was
 * typed. A thrown failure goes to the failure callback instead.
 */
#include "lista_pesquisa.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <exception>

namespace fiscora {

ListaPesquisa::ListaPesquisa(QWidget* pai) : QComboBox(pai) {
    setEditable(true);
    // Enter never adds the typed text as an entry, so the list holds only what a search returned.
    setInsertPolicy(QComboBox::NoInsert);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    completer()->setFilterMode(Qt::MatchContains);
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    // A search per keystroke would queue up behind a fast typist.
    espera_.setSingleShot(true);
    espera_.setInterval(250);
    connect(&espera_, &QTimer::timeout, this, [this] {
        pesquisaAgora();
        // What was found shows under the field while the user types on.
        if (lineEdit()->hasFocus() && !currentText().isEmpty() && count() > 0) {
            completer()->setCompletionPrefix(currentText());
            completer()->complete();
        }
    });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        atual_ = false;
        espera_.start();
    });
}

void ListaPesquisa::definePesquisa(Pesquisa pesquisa, AoFalhar aoFalhar) {
    pesquisa_ = std::move(pesquisa);
    aoFalhar_ = std::move(aoFalhar);
}

void ListaPesquisa::mostraEntradas(const QStringList& entradas) {
    const QString texto = currentText();
    const int cursor = lineEdit()->cursorPosition();
    // Keeps clear() and addItems() from emitting index and text changes that would look like the
    // user's pick.
    const QSignalBlocker bloqueio(this);
    atual_ = false;
    clear();
    addItems(entradas);
    // With no entry selected, the edit text set next stays the typed one rather than the first
    // result.
    setCurrentIndex(-1);
    setEditText(texto);
    lineEdit()->setCursorPosition(cursor);
}

void ListaPesquisa::pesquisaAgora() {
    espera_.stop();
    if (!pesquisa_) return;
    try {
        mostraEntradas(pesquisa_(currentText().trimmed()));
        atual_ = true;
    } catch (const std::exception& e) {
        if (aoFalhar_) aoFalhar_(e.what());
    }
}

void ListaPesquisa::esquece() {
    espera_.stop();
    mostraEntradas({});
    atual_ = false;
}

void ListaPesquisa::showPopup() {
    if (!atual_) pesquisaAgora();
    QComboBox::showPopup();
}

}  // namespace fiscora
