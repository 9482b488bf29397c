#pragma once
// The ribbon's colour schemes ("Blue", "Silver", "Black", the settings'
// CORLNFGE): the colours of the tab strip, the group panels and the command
// buttons in each of their states, and the style sheet made from them. A
// disabled command must read as disabled, and a pressed, checked or open
// button keeps its text readable against its background.

#include <QColor>
#include <QString>
#include <vector>

namespace fiscora {

struct EsquemaCores {
    const char* nome;  // as CORLNFGE holds it
    QColor abas;       // the tab strip
    QColor textoAbas;
    QColor painel;       // the groups' panel and the selected tab
    QColor texto;        // captions and buttons on the panel
    QColor legenda;      // the caption under each group
    QColor borda;        // around each group
    QColor realce;       // a button under the mouse
    QColor pressionado;  // pressed, checked, or with its menu open
    QColor textoPressionado;
    QColor desabilitado;  // the text of a disabled command
};

// "Blue", "Silver" and "Black", in that order.
const std::vector<EsquemaCores>& esquemasCores();
// The scheme of that name; "Blue" for any other.
const EsquemaCores& esquemaCores(const QString& nome);

// The style sheet of the ribbon (fiscora::Faixa and what it holds).
QString folhaEstiloFaixa(const EsquemaCores& esquema);

// WCAG's contrast ratio of two colours, from 1 (none) to 21.
double contraste(const QColor& a, const QColor& b);

}  // namespace fiscora
