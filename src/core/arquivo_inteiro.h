#pragma once
// Files written for the user or for a later run (settings, NSU store,
// downloaded documents) are replaced whole: written to a temporary file
// beside the target, flushed to the disk, then renamed over it, and the
// rename made durable too. A crash or a full disk leaves the old file or the
// new one, never an empty or a half-written one.

#include <filesystem>
#include <string_view>

#include <sys/types.h>

namespace fiscora {

// Throws std::runtime_error naming the file and the system's reason; the
// temporary file is removed then.
void gravaArquivoInteiro(const std::filesystem::path& arquivo, std::string_view conteudo,
                         mode_t permissoes = 0644);

}  // namespace fiscora
