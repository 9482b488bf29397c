/*
 * Builds the window for a stored cancellation or correction letter: a `ListaPropriedades` filled
 * from `visao.campos` sits on a single tab named `visao.pagina`, the window title comes from
 * `visao.titulo`, and the only button, Fechar, rejects the dialog. `pagina()` reads that tab's
 * name back.
 */
#include "janela_cancelamento_cce.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/comum/texto_qt.h"
#include "ui/janelas_sefaz/lista_propriedades.h"

namespace fiscora {

JanelaCancelamentoCce::JanelaCancelamentoCce(const VisaoDocumento& visao, QWidget* pai)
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

QString JanelaCancelamentoCce::pagina() const {
    // Tab 0 is the only tab the constructor adds.
    return paginas_->tabText(0);
}

}  // namespace fiscora
