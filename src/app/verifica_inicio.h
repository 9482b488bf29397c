#pragma once
#include "app/kvoDEdA_d.h"
#include "core/prompt.h"

namespace fiscora {

// The start-up check, run once before any work: settings read, files beside
// the program present, the SEFAZ configuration applied. Reports through
// `prompt`; false means the program must end.
bool VerificaInicio(TdmDEdA& dm, Prompt& prompt, BarraMensagens* barra);

// The text of the error box for a missing file.
std::string mensagemArquivoFaltando(const std::string& faltando);

}  // namespace fiscora
