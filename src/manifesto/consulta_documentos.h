#pragma once
// "Consultar" without its window: the protocol consultation of documents on
// file, by identifier, with what comes back stored on the document (status,
// protocol, the cancellation answer) and on its manifest row.

#include <cstdint>
#include <string>
#include <vector>

#include "core/progresso.h"
#include "db/acervo.h"
#include "intake/ambiente_intake.h"
#include "intake/consulta_protocolo.h"

namespace fiscora {

// The manifest code (snfetnm.ST_NFE) of a consultation's cStat: 1
// authorised, 3 cancelled, 2 denied, 9 anything else.
std::int64_t situacaoManifestoDoStatus(std::string_view cStat);

// One NF-e of `lado` by its id_nota. The certificate is the recipient's
// (outgoing) or the issuer's (incoming) own company's, with the usual
// fall-back to the default company. Returns whether something was stored.
// A database failure is rolled back and, when someone is at the desk,
// shown with the protocol and the answer. When SEFAZ could not be asked (no
// certificate, no address, no connection) `falha` gets the reason.
bool consultaNFePorId(AmbienteIntake& ambiente, ConsultaSefaz* sefaz, Acervo lado,
                      std::int64_t idNota, std::string* falha = nullptr);

// One CT-e by its id_ct, through the CT-e's own file (its key, date and
// issuer's UF); a CT-e older than 180 days is refused with an error box.
bool consultaCTePorId(AmbienteIntake& ambiente, ConsultaSefaz* sefaz, std::int64_t idCT,
                      std::string* falha = nullptr);

// The selected rows of a grid, in selection order, with the progress window.
// Refuses with an error box when consultation is off or nothing is selected.
// When SEFAZ could not be asked for some of them, one error box says why.
// Returns how many documents got something stored.
int consultaSelecionados(AmbienteIntake& ambiente, ConsultaSefaz* sefaz, Progress& progresso,
                         Acervo grade, const std::vector<std::int64_t>& ids);

}  // namespace fiscora
