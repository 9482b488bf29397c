#include "codigo_barras.h"

#include <zint.h>

#include <string>

#include "core/posse_c.h"
#include "erro_relatorio.h"

namespace fiscora::relatorio {

CodigoBarras codigo128(std::string_view texto) {
    const Posse<zint_symbol, ZBarcode_Delete> simbolo(ZBarcode_Create());
    if (!simbolo) throw ErroRelatorio("Sem memória para o código de barras.");
    simbolo->symbology = BARCODE_CODE128;
    simbolo->show_hrt = 0;
    simbolo->whitespace_width = 0;
    simbolo->scale = 1.0F;
    const std::string dados(texto);
    const int r = ZBarcode_Encode_and_Buffer_Vector(
        simbolo.get(), reinterpret_cast<const unsigned char*>(dados.data()),
        static_cast<int>(dados.size()), 0);
    if (r >= ZINT_ERROR || simbolo->vector == nullptr)
        throw ErroRelatorio("Código de barras recusado para \"" + dados + "\": " + simbolo->errtxt);

    // The vector's unit is one module times the scale's factor; its width
    // spans the symbol only, as no quiet zone was asked for.
    CodigoBarras codigo;
    const double unidade = static_cast<double>(simbolo->vector->width) / simbolo->width;
    codigo.modulos = simbolo->width;
    for (const zint_vector_rect* r2 = simbolo->vector->rectangles; r2 != nullptr; r2 = r2->next)
        codigo.barras.push_back({r2->x / unidade, r2->width / unidade});
    return codigo;
}

}  // namespace fiscora::relatorio
