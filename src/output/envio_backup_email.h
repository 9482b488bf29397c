#pragma once
// Mailing a backup: the file packed into a zip beside it, named after the
// backup's own path with ".zip", sent to one address through the outgoing
// mail settings, and the zip removed whatever happened.

#include <filesystem>
#include <string_view>

#include "core/configuracao.h"
#include "core/journal.h"
#include "core/progresso.h"
#include "core/prompt.h"

namespace fiscora {

// "fiscora_20261213.bkp" -> "fiscora_20261213.zip"; never the backup's own name.
std::filesystem::path arquivoCompactado(const std::filesystem::path& backup);

// One entry, the backup under its file name; written under a temporary
// name and renamed when whole. Throws std::runtime_error on failure.
void compactaBackup(const std::filesystem::path& backup, const std::filesystem::path& zip);

// Subject "Backup Fiscora [ dd/mm/yyyy ]" (today). Errors go to the journal
// as "Erro : " + text, without a box. True when the server took the message.
bool enviaBackupEmail(const ConfigSaidas& saidas, const std::filesystem::path& backup,
                      std::string_view endereco, Journal& journal, Prompt& prompt,
                      Progress& progresso);

}  // namespace fiscora
