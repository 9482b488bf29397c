#pragma once
// The "TfrmDEdA_lm" window, the recipients of outgoing mail: the address book "kvoDEdA.mls"
// as a list of entries to tick, a field to add an address (the same address
// in another letter case is not added twice) and the Delete key to drop the
// selected one. "Confirmar" gives the ticked addresses joined by "," and
// writes the whole book; "Cancelar" leaves the book as it was.

#include <QDialog>
#include <filesystem>
#include <string>

#include "core/prompt.h"

class QLineEdit;
class QListWidget;

namespace fiscora {

class JanelaDestinatariosEmail final : public QDialog {
    Q_OBJECT
public:
    // `livro`: the address book file; `sufixo` follows the caption
    // (" - NF-e", " - CT-e"); `prompt` says when the book cannot be written.
    JanelaDestinatariosEmail(std::filesystem::path livro, const QString& sufixo, Prompt& prompt,
                             QWidget* pai = nullptr);

    // The ticked addresses, in list order, after "Confirmar"; empty otherwise.
    const std::string& listaEnderecos() const { return mailList_; }

    QListWidget& cxCheckListBox1() { return *lista_; }
    QLineEdit& edtMailAdd() { return *endereco_; }
    void adicionaEmail();  // "Adicionar email"

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void confirma();

    std::filesystem::path livro_;
    Prompt& prompt_;
    QListWidget* lista_;
    QLineEdit* endereco_;
    std::string mailList_;
};

}  // namespace fiscora
