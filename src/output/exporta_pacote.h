#pragma once
// An export packed into one archive, and the folder that outgoing mail
// gathers its attachments in. The files are written to a staging folder of
// their own under the temporary folder, packed, and the staging folder goes
// whatever the outcome.

#include <filesystem>

#include "core/configuracao.h"
#include "output/empacota.h"
#include "output/exporta_documentos.h"

namespace fiscora {

// DirTemp + "email": where an export for mail writes its files.
std::filesystem::path pastaEmail(const Configuracao& config);

// Exports the documents into a staging folder under DirTemp and packs them
// into `arquivo` (zip or 7z by its extension). Throws ErroExportacao for a
// name of another format, a missing DirTemp or a failed packing; then no
// archive is left. The result names the staged files, which no longer exist.
ResultadoExportacao exportaEmPacote(Conexao& conexao, const Configuracao& config, Acervo acervo,
                                    const std::vector<std::int64_t>& ids,
                                    const std::filesystem::path& arquivo,
                                    const TiposExportacao& tipos, const GeradorPdf& geraPdf,
                                    Progress* progresso = nullptr);

}  // namespace fiscora
