#pragma once
// The hand-off with the ERP: it writes manifestation requests into the queue
// table SNFETNMQLV of the shared database (CD_CSTAT 999 while pending); each
// run sends every pending request once, writes SEFAZ's status and text back,
// and deletes the requests whose event was registered (135, 136, 573).
// Requests answered otherwise stay for the ERP to read.

#include "sefaz/manifestacao_destinatario.h"

namespace fiscora {

struct ResultadoIntegracao {
    int pendentes = 0;    // requests found pending
    int respondidos = 0;  // outcome written back
    int falhas = 0;       // could not be sent or written (logged); stay pending
    int removidos = 0;    // registered requests deleted
};

// Nothing when the queue table does not exist.
ResultadoIntegracao processaFilaIntegracao(ContextoManifestacao& contexto);

}  // namespace fiscora
