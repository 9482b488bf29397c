/*
 * Shows a VisaoDocumento as a dialog: its title becomes the window title and its fields fill a
 * ListaPropriedades, which callers reach through propriedades(); the single button rejects.
 */
#include "janela_protocolo.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/comum/texto_qt.h"
#include "ui/janelas_sefaz/lista_propriedades.h"

namespace fiscora {

JanelaProtocolo::JanelaProtocolo(const VisaoDocumento& visao, QWidget* pai)
    : QDialog(pai), propriedades_(new ListaPropriedades(visao.campos)) {
    setObjectName(QStringLiteral("frmDEdA_r"));
    setWindowTitle(qtexto(visao.titulo));
    resize(560, 320);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Close);
    // The "&" makes Alt+F the shortcut for the button.
    botoes->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Fechar"));
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(propriedades_, 1);
    layout->addWidget(botoes);
}

}  // namespace fiscora
