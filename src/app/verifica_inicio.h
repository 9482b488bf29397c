#pragma once
#include "app/modulo_dados.h"
#include "core/prompt.h"

namespace fiscora {

// The start-up check, run once before any work: settings read, files beside
// the program present, the SEFAZ configuration applied. Reports through
// `prompt`; false means the program must end.
bool verificaInicio(ModuloDados& dm, Prompt& prompt, BarraMensagens* barra);

// The SEFAZ side of the start: the client's configuration (when there is
// an own company) and the certificate table. False when the configuration
// cannot be applied; an unreadable certificate table is reported and leaves
// only SEFAZ out of reach.
bool preparaSefaz(ModuloDados& dm, Prompt& prompt);

// The text of the error box for a missing file.
std::string mensagemArquivoFaltando(const std::string& faltando);

}  // namespace fiscora
