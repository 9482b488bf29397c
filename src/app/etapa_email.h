#pragma once
// The mail step of the automatic cycle: every configured mailbox harvested,
// as "Receber e-mail" does with "<todos>", through the front end's journal
// and stop flag. The cycle calls it before the folder run.

#include <atomic>
#include <string>
#include <vector>

#include "core/journal.h"
#include "intake/ambiente_intake.h"
#include "intake/consulta_protocolo.h"
#include "mail/recebimento_email.h"

namespace fiscora {

// Does nothing (an empty summary) when no mailbox is configured.
ResumoEmail etapaEmail(AmbienteIntake& ambiente, ConsultaSefaz* sefaz, Journal& journal,
                       std::atomic<bool>& parar, EventosEmail eventos = {});

// What went wrong in a mail step, one line each, for a cycle's failures:
// nothing when every mailbox did its work.
std::vector<std::string> falhasEtapaEmail(const ResumoEmail& resumo);

}  // namespace fiscora
