#pragma once
// The re-check of recent incoming notes: a note may be cancelled by its
// issuer after it was filed. Each note issued within the last DiasCanc days
// is consulted again and marked cancelled (101) when SEFAZ says so.

#include <chrono>

#include "intake/ambiente_intake.h"
#include "intake/consulta_protocolo.h"

namespace fiscora {

// Consults every incoming note issued after `hoje` - (DiasCanc + 1) days;
// does nothing when DiasCanc is not above 0. A failure on one note is
// written to the event log and the check goes on. Returns how many notes
// were marked cancelled.
int verificaCancelamentos(AmbienteIntake& ambiente, ConsultaSefaz* sefaz);
int verificaCancelamentos(AmbienteIntake& ambiente, ConsultaSefaz* sefaz,
                          std::chrono::year_month_day hoje);

}  // namespace fiscora
