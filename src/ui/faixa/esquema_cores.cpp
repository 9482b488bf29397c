/*
 * Holds the three ribbon colour tables, picks one by name, turns one into the ribbon's Qt style
 * sheet and measures the contrast between two colours. The table is built once and never changes,
 * so esquemaCores can return references into it.
 */
#include "esquema_cores.h"

#include <algorithm>
#include <cmath>

namespace fiscora {

const std::vector<EsquemaCores>& esquemasCores() {
    // The "Black" scheme darkens the tab strip only: the icons are dark
    // drawings and need a light panel under them.
    static const std::vector<EsquemaCores> esquemas = {
        {"Blue", QColor(0xbf, 0xd3, 0xee), QColor(0x15, 0x42, 0x8b), QColor(0xdb, 0xe7, 0xf7),
         QColor(0x10, 0x1e, 0x33), QColor(0x3e, 0x6a, 0xaa), QColor(0x9a, 0xb6, 0xdc),
         QColor(0xfc, 0xe9, 0xa4), QColor(0xf8, 0xc4, 0x6a), QColor(0x10, 0x1e, 0x33),
         QColor(0x8f, 0x9c, 0xad)},
        {"Silver", QColor(0xd0, 0xd4, 0xda), QColor(0x2b, 0x33, 0x3d), QColor(0xe9, 0xeb, 0xee),
         QColor(0x1e, 0x1e, 0x1e), QColor(0x4c, 0x53, 0x5c), QColor(0xb5, 0xb9, 0xc0),
         QColor(0xfc, 0xe9, 0xa4), QColor(0xf8, 0xc4, 0x6a), QColor(0x1e, 0x1e, 0x1e),
         QColor(0x9a, 0x9e, 0xa4)},
        {"Black", QColor(0x26, 0x26, 0x26), QColor(0xf2, 0xf2, 0xf2), QColor(0xcf, 0xd1, 0xd4),
         QColor(0x14, 0x14, 0x14), QColor(0x3a, 0x3a, 0x3a), QColor(0x8c, 0x8f, 0x94),
         QColor(0xfc, 0xe9, 0xa4), QColor(0xf8, 0xc4, 0x6a), QColor(0x14, 0x14, 0x14),
         QColor(0x80, 0x83, 0x88)},
    };
    return esquemas;
}

// The name must match exactly, case included: "blue" is not "Blue", so it also falls back to the
// first scheme.
const EsquemaCores& esquemaCores(const QString& nome) {
    for (const auto& e : esquemasCores()) {
        if (nome == QLatin1String(e.nome)) return e;
    }
    return esquemasCores().front();
}

// The selectors name the namespaced classes fiscora::Faixa and fiscora::GrupoFaixa with "--" in
// place of "::", as Qt style sheets require; QColor::name gives each colour as #rrggbb.
QString folhaEstiloFaixa(const EsquemaCores& e) {
    const auto c = [](const QColor& cor) { return cor.name(); };
    // The nine-argument arg fills %1 to %9 in order, from abas through textoPressionado; the
    // second arg then fills the one placeholder left, %10, with desabilitado.
    return QStringLiteral(
               "fiscora--Faixa { background: %1; }"
               "fiscora--Faixa QTabBar::tab { color: %2; background: transparent; "
               "padding: 4px 12px; border: none; }"
               "fiscora--Faixa QTabBar::tab:selected { color: %4; background: %3; "
               "border: 1px solid %6; border-bottom: none; "
               "border-top-left-radius: 3px; border-top-right-radius: 3px; }"
               "fiscora--Faixa QTabBar::tab:hover:!selected { background: %7; color: %9; }"
               "fiscora--Faixa QStackedWidget { background: %3; }"
               "fiscora--GrupoFaixa { border: 1px solid %6; border-radius: 3px; }"
               "fiscora--GrupoFaixa QLabel { color: %4; }"
               "fiscora--GrupoFaixa QLabel#legendaGrupo { color: %5; }"
               "fiscora--GrupoFaixa QToolButton { color: %4; background: transparent; "
               "border: 1px solid transparent; border-radius: 2px; padding: 1px 3px; }"
               "fiscora--GrupoFaixa QToolButton:hover { background: %7; border-color: %8; }"
               "fiscora--GrupoFaixa QToolButton:pressed, fiscora--GrupoFaixa QToolButton:open, "
               "fiscora--GrupoFaixa QToolButton:checked { background: %8; color: %9; "
               "border-color: %6; }"
               "fiscora--GrupoFaixa QToolButton:disabled { color: %10; background: transparent; "
               "border-color: transparent; }")
        .arg(c(e.abas), c(e.textoAbas), c(e.painel), c(e.texto), c(e.legenda), c(e.borda),
             c(e.realce), c(e.pressionado), c(e.textoPressionado))
        .arg(c(e.desabilitado));
}

// Each channel, from 0 to 1, is linearised: divided by 12.92 at or below 0.03928, otherwise raised
// as ((v+0.055)/1.055)^2.4. The channels are then weighted into a relative luminance, and the
// ratio is (lighter + 0.05) / (darker + 0.05). White on black gives luminances 1 and 0, so 1.05 /
// 0.05 = 21; a colour against itself gives 1.
double contraste(const QColor& a, const QColor& b) {
    const auto luminancia = [](const QColor& cor) {
        const auto canal = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * canal(cor.redF()) + 0.7152 * canal(cor.greenF()) +
               0.0722 * canal(cor.blueF());
    };
    const double la = luminancia(a);
    const double lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace fiscora
