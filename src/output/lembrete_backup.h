#pragma once
// The day's backup file and the reminders: at start the program looks for
// yesterday's file, at close for today's, and offers to run the backup when
// it is missing and the reminders are on (Backup/Automatico).

#include <chrono>
#include <filesystem>
#include <optional>

#include "core/configuracao.h"
#include "core/prompt.h"

namespace fiscora {

enum class MomentoLembrete { Abertura, Fechamento };

// Backup/Diretorio; when empty, the folder of the database file (the text of
// Database after its first ':', up to its last separator).
std::filesystem::path pastaBackup(const ConfigBackup& backup, const ConfigDB& db);

// pastaBackup + "fiscora_" + yyyymmdd + ".bkp".
std::filesystem::path arquivoBackupDoDia(const ConfigBackup& backup, const ConfigDB& db,
                                         std::chrono::year_month_day dia);

struct LembreteBackup {
    std::filesystem::path arquivo;  // for the tab's file field
    bool executar = false;          // the file is missing and the person asked for the backup
};

// Nothing when the reminders are off. Unattended runs never start a backup.
std::optional<LembreteBackup> lembreteBackup(const Configuracao& config, MomentoLembrete momento,
                                             std::chrono::year_month_day hoje, Prompt& prompt);

}  // namespace fiscora
