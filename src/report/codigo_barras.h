#pragma once
// The CODE-128 barcode of an access key (zint picks code set C for the
// digits, so a 44-digit key makes the short, dense symbol that the layouts
// ask for; letters of an alphanumeric key use set B). Returned as bars, so
// that the printouts draw them as vectors at any resolution.

#include <string_view>
#include <vector>

namespace fiscora::relatorio {

struct Barra {
    double inicio;   // from the symbol's left edge, in modules
    double largura;  // in modules
};

struct CodigoBarras {
    std::vector<Barra> barras;
    double modulos = 0;  // the symbol's width, quiet zones excluded
};

// Throws ErroRelatorio when zint refuses the text.
CodigoBarras codigo128(std::string_view texto);

}  // namespace fiscora::relatorio
