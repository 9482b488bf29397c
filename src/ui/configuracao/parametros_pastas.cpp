/*
 * Shows an editable list of folders with buttons to add one through a folder picker, remove the
 * current one, and move it up or down. define loads the list and pastas() reads it back trimmed,
 * in the order shown. Items are edited in place, so the list widget holds all the state.
 */
#include "parametros_pastas.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"

namespace fiscora {

ListaPastas::ListaPastas(PromptJanela& prompt, QWidget* pai)
    : QWidget(pai), prompt_(prompt), lista_(new QListWidget(this)) {
    lista_->setObjectName(QStringLiteral("Saidas/Diretorio"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lista_, 1);
    auto* botoes = new QVBoxLayout();
    layout->addLayout(botoes);
    // Each button gets its object name, is connected to its action and is stacked in the button
    // column.
    const auto botao = [&](const char* nome, const char* texto, auto acao) {
        auto* b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(QString::fromUtf8(nome));
        connect(b, &QPushButton::clicked, this, acao);
        botoes->addWidget(b);
    };
    botao("btnPastaIncluir", "Incluir...", [this] { escolhe(); });
    botao("btnPastaExcluir", "Excluir", [this] { exclui(); });
    botao("btnPastaAcima", "Acima", [this] { move(-1); });
    botao("btnPastaAbaixo", "Abaixo", [this] { move(1); });
    botoes->addStretch();
}

void ListaPastas::define(const std::vector<std::string>& pastas) {
    lista_->clear();
    for (const auto& p : pastas) inclui(qtexto(p));
}

// Trims each entry, keeps the first even when blank and drops later blanks. For example, "", "/a",
// "  ", "/b" gives "", "/a", "/b", and an empty list gives one empty entry.
std::vector<std::string> ListaPastas::pastas() const {
    std::vector<std::string> saida;
    for (int i = 0; i < lista_->count(); ++i) {
        std::string p = utf8(lista_->item(i)->text().trimmed());
        if (i == 0 || !p.empty()) saida.push_back(std::move(p));
    }
    if (saida.empty()) saida.emplace_back();
    return saida;
}

// Items are editable so a path can be typed in place, and the new item becomes current.
void ListaPastas::inclui(const QString& pasta) {
    auto* item = new QListWidgetItem(pasta, lista_);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    lista_->setCurrentItem(item);
}

void ListaPastas::exclui() {
    // With no current row, takeItem returns nullptr, and deleting nullptr does nothing.
    delete lista_->takeItem(lista_->currentRow());
}

// The buttons pass -1 or 1. A move past either end, or with nothing selected, is ignored.
// Otherwise the item is taken out, reinserted and selected again.
void ListaPastas::move(int passo) {
    const int de = lista_->currentRow();
    const int para = de + passo;
    if (de < 0 || para < 0 || para >= lista_->count()) return;
    QListWidgetItem* item = lista_->takeItem(de);
    lista_->insertItem(para, item);
    lista_->setCurrentRow(para);
}

// The picker accepts only folders, and a cancelled picker adds nothing.
void ListaPastas::escolhe() {
    QFileDialog dialogo(window());
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setFileMode(QFileDialog::Directory);
    dialogo.setOption(QFileDialog::ShowDirsOnly);
    if (prompt_.executa(dialogo) == QDialog::Accepted && !dialogo.selectedFiles().isEmpty()) {
        inclui(dialogo.selectedFiles().constFirst());
    }
}

}  // namespace fiscora
