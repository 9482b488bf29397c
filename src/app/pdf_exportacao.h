#pragma once
// The printouts an export writes beside the XML when none is stored with
// the document: the DANFE or DACTE drawn by the report library, with the
// logo the printing uses.

#include <string>

#include "core/configuracao.h"
#include "output/exporta_documentos.h"

namespace fiscora {

// Needs the report library's graphics environment alive while it is used.
GeradorPdf geradorPdfRelatorio(const Configuracao& config, const std::string& pastaPrograma);

}  // namespace fiscora
