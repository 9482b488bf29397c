/*
 * Edits the list of incoming mailboxes through one shared form. The editors bind to atual_, a
 * single working CaixaEntrada, and the list on the left selects which entry of caixas_ is copied
 * into and out of it. Changing rows first writes the form back into the row being left
 * (guardaAtual) and then loads the new row (mostra). linhaAtual_ is -1 whenever no write-back must
 * happen. Each list item shows its mailbox's POP3 host and is updated as the host is typed.
 */
#include "parametros_caixas.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/comum/texto_qt.h"

namespace fiscora {

PainelCaixas::PainelCaixas(PromptJanela& prompt, QWidget* pai)
    : QWidget(pai), lista_(new QListWidget(this)), formulario_(new QWidget(this)) {
    lista_->setObjectName(QStringLiteral("Entradas"));
    auto* layout = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout();
    layout->addLayout(esquerda, 1);
    esquerda->addWidget(lista_, 1);
    auto* botoes = new QHBoxLayout();
    esquerda->addLayout(botoes);
    auto* incluir = new QPushButton(QStringLiteral("Incluir"), this);
    incluir->setObjectName(QStringLiteral("btnCaixaIncluir"));
    auto* excluir = new QPushButton(QStringLiteral("Excluir"), this);
    excluir->setObjectName(QStringLiteral("btnCaixaExcluir"));
    botoes->addWidget(incluir);
    botoes->addWidget(excluir);
    connect(incluir, &QPushButton::clicked, this, [this] { inclui(); });
    connect(excluir, &QPushButton::clicked, this, [this] { exclui(); });

    auto* rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    rolagem->setWidget(formulario_);
    layout->addWidget(rolagem, 2);
    auto* form = new QFormLayout(formulario_);
    // The editors are bound once to atual_ and never rebuilt. Switching entries only copies values
    // through atual_.
    editores_ = criaEditores(camposCaixa(atual_, ""), prompt, formulario_);
    for (auto& e : editores_) {
        if (e.ehCaixaMarcacao()) {
            form->addRow(e.linha());
        } else {
            form->addRow(e.rotulo() + QLatin1Char(':'), e.linha());
        }
    }
    // The host editor is found by object name. If none has that name, list labels are not
    // refreshed while typing.
    if (auto* host = formulario_->findChild<QLineEdit*>(QStringLiteral("Entradas/POP3Host"))) {
        connect(host, &QLineEdit::textChanged, this, [this] { atualizaTexto(linhaAtual_); });
    }
    connect(lista_, &QListWidget::currentRowChanged, this, [this](int linha) {
        guardaAtual();
        mostra(linha);
    });
    formulario_->setEnabled(false);
}

void PainelCaixas::guardaAtual() {
    // No row, or an index past the end, stores nothing. An editor that fails to apply clears
    // valido_, which only caixas() sets again, and the other editors still store their values.
    if (linhaAtual_ < 0 || linhaAtual_ >= static_cast<int>(caixas_.size())) return;
    for (auto& e : editores_) {
        if (!e.aplica()) valido_ = false;
    }
    caixas_[static_cast<std::size_t>(linhaAtual_)] = atual_;
}

void PainelCaixas::mostra(int linha) {
    linhaAtual_ = -1;  // no saving back while the form is refilled
    if (linha >= 0 && linha < static_cast<int>(caixas_.size())) {
        atual_ = caixas_[static_cast<std::size_t>(linha)];
    } else {
        atual_ = CaixaEntrada{};
    }
    // Each editor reloads from the new atual_. With linha -1 the form shows a blank entry and is
    // disabled.
    for (auto& e : editores_) e.carrega();
    formulario_->setEnabled(linha >= 0);
    linhaAtual_ = linha;
}

void PainelCaixas::atualizaTexto(int linha) {
    if (linha < 0 || linha >= lista_->count()) return;
    auto* host = formulario_->findChild<QLineEdit*>(QStringLiteral("Entradas/POP3Host"));
    const QString texto = host->text().trimmed();
    // A blank host shows a placeholder, so the row still has visible text.
    lista_->item(linha)->setText(texto.isEmpty() ? QStringLiteral("(servidor não informado)")
                                                 : texto);
}

void PainelCaixas::define(const std::vector<CaixaEntrada>& caixas) {
    // linhaAtual_ is cleared first, so the row change below does not write the old form into the
    // new list.
    linhaAtual_ = -1;
    caixas_ = caixas;
    lista_->clear();
    for (const auto& c : caixas_) lista_->addItem(qtexto(c.POP3Host));
    lista_->setCurrentRow(caixas_.empty() ? -1 : 0);
    // For an empty list, mostra(-1) is called directly to blank and disable the form.
    if (caixas_.empty()) mostra(-1);
}

bool PainelCaixas::caixas(std::vector<CaixaEntrada>& saida, std::string& motivo) {
    valido_ = true;
    guardaAtual();
    if (!valido_) {
        motivo = "Há um valor inválido nas caixas de entrada.";
        return false;
    }
    for (std::size_t i = 0; i < caixas_.size(); ++i) {
        // Blank means only spaces or tabs. The message counts from 1, so index 0 is reported as
        // "caixa de entrada 1".
        if (caixas_[i].POP3Host.find_first_not_of(" \t") == std::string::npos) {
            motivo = "Informe o servidor da caixa de entrada " + std::to_string(i + 1) +
                     " ou exclua-a: sem servidor, ela e as seguintes seriam perdidas.";
            return false;
        }
    }
    saida = caixas_;
    return true;
}

std::vector<CaixaEntrada> PainelCaixas::rascunho() {
    guardaAtual();
    return caixas_;
}

void PainelCaixas::inclui() {
    guardaAtual();
    // The blank entry joins caixas_ before its list item, so the row change that setCurrentRow
    // triggers finds it in range and loads it.
    caixas_.emplace_back();
    lista_->addItem(QString());
    lista_->setCurrentRow(lista_->count() - 1);
    atualizaTexto(lista_->count() - 1);
}

void PainelCaixas::exclui() {
    const int linha = lista_->currentRow();
    if (linha < 0) return;
    // linhaAtual_ is cleared before erasing, so a row change fired by takeItem cannot store the
    // form into the wrong entry. The row left current is then loaded.
    linhaAtual_ = -1;
    caixas_.erase(caixas_.begin() + linha);
    delete lista_->takeItem(linha);
    mostra(lista_->currentRow());
}

}  // namespace fiscora
