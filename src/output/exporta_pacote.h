#pragma once
// An export packed into one archive, and the folder that outgoing mail
// gathers its attachments in. The files go straight into the archive, in
// the folders of the layout; nothing is staged on disk.

#include <filesystem>

#include "core/configuracao.h"
#include "output/empacota.h"
#include "output/exporta_documentos.h"

namespace fiscora {

// DirTemp + "email": where an export for mail writes its files.
std::filesystem::path pastaEmail(const Configuracao& config);

// Exports the documents into `arquivo` (zip or 7z by its extension).
// Throws ErroExportacao for a name of another format or a failed packing
// (naming `arquivo` and the system's reason); then no archive is left. The
// result names the entries.
ResultadoExportacao exportaEmPacote(Conexao& conexao, const Configuracao& config, Acervo acervo,
                                    const std::vector<std::int64_t>& ids,
                                    const std::filesystem::path& arquivo,
                                    const TiposExportacao& tipos, const GeradorPdf& geraPdf,
                                    Progress* progresso = nullptr);

// The attachments of an outgoing mail: the documents exported into the
// mail folder (DirTemp + "email"), or packed there into "Fiscora.zip". The
// folder is emptied first, so that a file of an earlier mail is never sent
// again. Rows are not marked exported. Returns the files to attach, with
// the export's result. Throws ErroExportacao without DirTemp.
struct AnexosEmail {
    std::vector<std::filesystem::path> arquivos;
    ResultadoExportacao exportacao;
};
AnexosEmail exportaParaEmail(Conexao& conexao, const Configuracao& config, Acervo acervo,
                             const std::vector<std::int64_t>& ids, const TiposExportacao& tipos,
                             bool compactar, const GeradorPdf& geraPdf,
                             Progress* progresso = nullptr);

}  // namespace fiscora
