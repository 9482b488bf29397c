/*
 * Lets the user pick e-mail recipients from an address book kept in a file. The book is loaded
 * into a checkable list, new addresses go through adicionaEndereco, and Delete removes the current
 * entry. Confirmar writes the whole list back to the book, keeps the checked addresses,
 * comma-joined, in mailList_, and accepts.
 */
#include "janela_destinatarios_email.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <utility>
#include <vector>

#include "mail/lista_enderecos.h"
#include "ui/comum/texto_qt.h"

namespace fiscora {
namespace {

void acrescentaEntrada(QListWidget& lista, const QString& endereco) {
    auto* item = new QListWidgetItem(endereco, &lista);
    // Entries are checkable and start unchecked, so an address is chosen only when the user ticks
    // it.
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
}

// Every entry's text in list order, ticked or not; it is the list handed to adicionaEndereco and
// to gravaEnderecos.
std::vector<std::string> entradas(const QListWidget& lista) {
    std::vector<std::string> enderecos;
    for (int i = 0; i < lista.count(); ++i) enderecos.push_back(utf8(lista.item(i)->text()));
    return enderecos;
}

}  // namespace

JanelaDestinatariosEmail::JanelaDestinatariosEmail(std::filesystem::path livro,
                                                   const QString& sufixo, Prompt& prompt,
                                                   QWidget* pai)
    : QDialog(pai),
      livro_(std::move(livro)),
      prompt_(prompt),
      lista_(new QListWidget),
      endereco_(new QLineEdit) {
    setObjectName(QStringLiteral("frmDEdA_lm"));
    setWindowTitle(QStringLiteral("Fiscora - Enviar email") + sufixo);
    lista_->setObjectName(QStringLiteral("cxCheckListBox1"));
    endereco_->setObjectName(QStringLiteral("edtMailAdd"));
    // Delete on the list is handled in eventFilter.
    lista_->installEventFilter(this);
    try {
        for (const std::string& e : carregaEnderecos(livro_)) acrescentaEntrada(*lista_, qtexto(e));
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): an unreadable book is empty
    }

    auto* adicionar = new QToolButton;
    adicionar->setObjectName(QStringLiteral("SpeedButton1"));
    adicionar->setText(QStringLiteral("+"));
    adicionar->setToolTip(QStringLiteral("Adicionar email"));
    connect(adicionar, &QToolButton::clicked, this, &JanelaDestinatariosEmail::adicionaEmail);
    connect(endereco_, &QLineEdit::returnPressed, this, &JanelaDestinatariosEmail::adicionaEmail);
    auto* confirmar = new QPushButton(QStringLiteral("Confirmar"));
    confirmar->setObjectName(QStringLiteral("btnSelDir"));
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"));
    cancelar->setObjectName(QStringLiteral("btnCancelDir"));
    connect(confirmar, &QPushButton::clicked, this, &JanelaDestinatariosEmail::confirma);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* linhaEndereco = new QHBoxLayout;
    linhaEndereco->addWidget(endereco_, 1);
    linhaEndereco->addWidget(adicionar);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(confirmar);
    botoes->addWidget(cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Informe um email para adicionar na lista.")));
    layout->addLayout(linhaEndereco);
    layout->addWidget(new QLabel(QStringLiteral(
        "Selecione email´s para envio (Para excluir um email, selecione-o e pressione a tecla "
        "DELETE)")));
    layout->addWidget(lista_, 1);
    layout->addLayout(botoes);
}

void JanelaDestinatariosEmail::adicionaEmail() {
    std::vector<std::string> enderecos = entradas(*lista_);
    // adicionaEndereco gets the current entries; when it returns true, the code takes the vector's
    // last element as the entry to show and adds only that one to the widget. The field is cleared
    // whether or not the address was taken.
    if (adicionaEndereco(enderecos, utf8(endereco_->text()))) {
        acrescentaEntrada(*lista_, qtexto(enderecos.back()));
    }
    endereco_->clear();
}

bool JanelaDestinatariosEmail::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == lista_ && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete) {
        // Deleting the current item removes it from the list; with no current item this deletes a
        // null pointer, which does nothing. Returning true consumes the key.
        delete lista_->currentItem();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void JanelaDestinatariosEmail::confirma() {
    std::string marcados;
    // Checked entries are joined with commas in list order: ticking a and c of a, b, c gives
    // "a,c".
    for (int i = 0; i < lista_->count(); ++i) {
        const QListWidgetItem* item = lista_->item(i);
        if (item->checkState() != Qt::Checked) continue;
        if (!marcados.empty()) marcados += ',';
        marcados += utf8(item->text());
    }
    try {
        // The book is saved with every entry, checked or not.
        gravaEnderecos(livro_, entradas(*lista_));
    } catch (const std::exception& e) {
        // The send may still go ahead: only the book was not kept.
        prompt_.erro(e.what());
    }
    mailList_ = std::move(marcados);
    accept();
}

}  // namespace fiscora
