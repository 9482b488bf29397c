#pragma once
// The preview of a printout (DANFE, DACTE): the pages drawn by the report
// library, with the zoom and paging of Qt's print preview, printing through
// the system's print dialog and "Salvar PDF". The printer draws full page,
// as the report lays its own margins.

#include <QString>

#include "app/impressao_documentos.h"

class QWidget;

namespace fiscora {

class PromptJanela;

// Shows the preview modally through `prompt` (the tests' hand on dialogs).
// `nomePdf` is the file name "Salvar PDF" proposes. A drawing that fails is
// said through `prompt`.
void mostraImpressao(PromptJanela& prompt, QWidget* pai, const QString& titulo,
                     const QString& nomePdf, const ImpressaoDesenhada& impressao);

}  // namespace fiscora
