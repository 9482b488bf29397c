/*
 * A dialog with only a Fechar button that lists a document view's fields in one tab, titled with
 * the view's title and headed by its page name. The tab widget and property list become the
 * dialog's children through the layout.
 */
#include "kvoDEdA_q.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "lista_propriedades.h"
#include "texto_qt.h"

namespace fiscora {

TfrmDEdA_q::TfrmDEdA_q(const VisaoDocumento& visao, QWidget* pai)
    : QDialog(pai), paginas_(new QTabWidget), propriedades_(new ListaPropriedades(visao.campos)) {
    setObjectName(QStringLiteral("frmDEdA_q"));
    setWindowTitle(qtexto(visao.titulo));
    resize(600, 320);
    paginas_->addTab(propriedades_, qtexto(visao.pagina));
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Close);
    botoes->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Fechar"));
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paginas_, 1);
    layout->addWidget(botoes);
}

// The heading given to tab 0 in the constructor, which is the view's page name.
QString TfrmDEdA_q::pagina() const {
    return paginas_->tabText(0);
}

}  // namespace fiscora
