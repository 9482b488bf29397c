#pragma once
// The DACTE of a CT-e (layouts 3.00 and 4.00, every modal) drawn onto any
// paged device: a PDF file, a printer or the preview. The blocks and
// captions follow the DACTE layout of the CT-e standard, in portrait; the
// originating documents and the observations that do not fit flow onto
// continuation pages, each with the header and "FOLHA n/N".

#include <QByteArray>
#include <QPagedPaintDevice>
#include <filesystem>

#include "fiscal/cte.h"

namespace fiscora::relatorio {

struct OpcoesDacte {
    std::filesystem::path logo;  // empty or unreadable: no logo
    bool cancelado = false;      // marked as cancelled on every page
};

// Sets the device's page layout (A4 portrait, no device margins) and draws
// every page. A QPrinter must be in full-page mode. Throws ErroRelatorio.
void desenhaDacte(QPagedPaintDevice& destino, const CTe& cte, const OpcoesDacte& opcoes);

// The DACTE as the bytes of a PDF file.
QByteArray dactePdf(const CTe& cte, const OpcoesDacte& opcoes);

// Writes the PDF through a temporary file renamed when complete.
void gravaDactePdf(const CTe& cte, const OpcoesDacte& opcoes, const std::filesystem::path& arquivo);

}  // namespace fiscora::relatorio
