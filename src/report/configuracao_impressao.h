#pragma once
// The settings that this program gives its printouts, held once: margins,
// decimals and the product-code width rule.

#include <algorithm>

namespace fiscora::relatorio {

struct Margens {
    double superior, inferior, esquerda, direita;  // millimetres
};

struct ConfiguracaoImpressao {
    Margens margens;
    int casasQuantidade;     // at least these decimals; more when they are not zeros
    int casasValorUnitario;  // likewise
    bool linhasAlternadas;   // product rows in alternating colours
};

inline constexpr ConfiguracaoImpressao kConfiguracaoDanfe{{7, 7, 7, 7}, 2, 2, true};
inline constexpr ConfiguracaoImpressao kConfiguracaoDacte{{8, 8, 6, 5.1}, 2, 2, false};

// The product-code column: 4 units per character of the longest code plus
// 5, never under 54. One unit is a screen pixel of the layout (1/96 inch).
inline constexpr int larguraCodigoProduto(int maiorCodigo) {
    return std::max(54, 4 * maiorCodigo + 5);
}
inline constexpr double unidadesEmMm(int unidades) {
    return unidades * 25.4 / 96.0;
}

}  // namespace fiscora::relatorio
