#pragma once
// What happens to a file of a watched folder once the importers are done
// with it: moved to the move folder, copied, deleted or left in place, as the
// settings say. Called only after the importer returned, and the importers
// commit before they return, so a file never leaves its folder while its
// document could still be rolled back.

#include <filesystem>

#include "core/configuracao.h"

namespace fiscora {

// The outcome flags of one file.
struct SituacaoArquivo {
    bool jaExistia = false;       // the NF-e or CT-e was already on file
    bool naoReconhecido = false;  // no importer took the file
    bool falhou = false;          // handling raised an error
};

// The PDF that travels with an XML file: same folder, same name, extension
// ".PDF" as the unpacked archives and the mail harvest write it (or ".pdf",
// or the upper-cased name). Empty when there is none.
std::filesystem::path pdfCompanheiro(const std::filesystem::path& arquivo);

// Where a handled file goes: the move folder, or with `MoveEstru` the same
// subfolder below it as the file has below `pastaRaiz` (created; the move
// folder itself when it cannot be). Empty when `DirMove` is not set.
std::filesystem::path pastaDestino(const ConfigProcessamento& processamento,
                                   const std::filesystem::path& pastaRaiz,
                                   const std::filesystem::path& arquivo);

// Moves, copies or deletes `arquivo` (and its companion PDF where the rules
// say so). Failures are silent: a file that cannot be moved stays put.
void trataArquivo(const Configuracao& config, const std::filesystem::path& pastaRaiz,
                  const std::filesystem::path& arquivo, const SituacaoArquivo& situacao);

}  // namespace fiscora
