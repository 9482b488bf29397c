/*
 * Gives each document kind its fixed-width journal label.
 */
#include "intake/oferta.h"

namespace fiscora {

const char* rotuloTipo(TipoDocumento tipo) {
    switch (tipo) {
        case TipoDocumento::NFe:
            return "NF-e        ";
        case TipoDocumento::CTe:
            return "CT-e        ";
        case TipoDocumento::Cancelamento:
            return "Cancelamento";
        case TipoDocumento::CCe:
            return "CC-e        ";
        case TipoDocumento::Arquivo:
            break;
    }
    // Arquivo, and any value outside the enum, falls through to this label, which is padded like
    // the others.
    return "Arquivo     ";
}

}  // namespace fiscora
