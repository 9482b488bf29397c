#pragma once
// Files written for the user or for a later run (settings, NSU store,
// downloaded documents) are replaced whole: written to a temporary file
// beside the target, flushed to the disk, then renamed over it, and the
// rename made durable too. A crash or a full disk leaves the old file or the
// new one, never an empty or a half-written one. A file that is replaced
// keeps its owner, group and mode (the owner only when the process may give
// it away); `permissoes` is the mode of a file that did not exist, and the
// bits of `vedadas` are taken from whatever mode the file gets.

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace fiscora {

// Throws std::runtime_error naming the file and the system's reason; the
// temporary file is removed then. Without `duravel` the file is renamed
// into place but not flushed: for many files in a row, made durable
// together by one sincronizaPasta afterwards.
void gravaArquivoInteiro(const std::filesystem::path& arquivo, std::string_view conteudo,
                         mode_t permissoes = 0644, bool duravel = true, mode_t vedadas = 0);

// Flushes to the disk everything written to the file system that holds
// `pasta` (its files' data and names). Throws std::runtime_error.
void sincronizaPasta(const std::filesystem::path& pasta);

}  // namespace fiscora
