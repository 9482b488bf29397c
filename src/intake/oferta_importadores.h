#pragma once
// The production offer of one file to the importers, as the folder run and
// the mail harvest make it: NF-e; then CT-e unless the NF-e import found its
// document already on file; then, unless an existing document was reported,
// the cancellations (exit, entry); then, while nothing took the file, the
// correction letters (exit, entry). The direction code that the NF-e import
// settles is handed on to the later importers. A cancellation or CC-e that
// nobody took because SEFAZ never registered it gets its own log row here;
// one whose note is not on file is marked as waiting for it.

#include <filesystem>

#include "intake/ambiente_intake.h"
#include "intake/consulta_protocolo.h"
#include "intake/oferta.h"

namespace fiscora {

// `sefaz` may be null (no consultation service; see consultaProtocolo). From
// mail, `arquivo` is the bare name of a file in Processamento.DirTemp. Errors
// the importers let through (database failures while storing an event,
// ErroConflito when another program's filing is in the way) propagate to
// the caller, which journals and logs them or offers the file again.
ResultadoOferta ofereceAosImportadores(AmbienteIntake& ambiente, ConsultaSefaz* sefaz,
                                       const std::filesystem::path& arquivo, bool deEmail);

// ofereceAosImportadores bound for the folder run (files not from mail).
// `ambiente` and `sefaz` must outlive the returned function.
Oferta ofertaPadrao(AmbienteIntake& ambiente, ConsultaSefaz* sefaz);

}  // namespace fiscora
