#pragma once
// The DANFE of an NF-e (layouts 2.00 to 4.00; portrait, or landscape when
// the note's tpImp is 2) drawn onto any paged device: a PDF file, a printer
// or the preview. The blocks and captions follow the DANFE layout of the
// NF-e standard; items and additional information that do not fit flow onto
// continuation pages, each with the header and "FOLHA n/N".

#include <QByteArray>
#include <QPagedPaintDevice>
#include <filesystem>
#include <string>

#include "fiscal/nfe.h"

namespace fiscora::relatorio {

struct OpcoesDanfe {
    std::filesystem::path logo;  // empty or unreadable: no logo
    bool cancelada = false;      // marked as cancelled on every page
};

// Sets the device's page layout (A4, no device margins) and draws every
// page. A QPrinter must be in full-page mode. Throws ErroRelatorio.
void desenhaDanfe(QPagedPaintDevice& destino, const NFe& nfe, const OpcoesDanfe& opcoes);

// The DANFE as the bytes of a PDF file.
QByteArray danfePdf(const NFe& nfe, const OpcoesDanfe& opcoes);

// Writes the PDF under a temporary name beside `arquivo` and renames it when
// complete, so a failure never leaves a half-written file under that name.
void gravaDanfePdf(const NFe& nfe, const OpcoesDanfe& opcoes, const std::filesystem::path& arquivo);

// The number of pages the DANFE of this note takes.
int paginasDanfe(const NFe& nfe, const OpcoesDanfe& opcoes);

}  // namespace fiscora::relatorio
