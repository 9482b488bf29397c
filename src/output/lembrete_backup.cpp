/*
 * Works out where the day's backup file lives and whether to remind the user that it is missing.
 * pastaBackup prefers the configured folder and otherwise derives one from the database path, and
 * arquivoBackupDoDia names the file after a day. lembreteBackup checks for yesterday's file at
 * opening or today's at closing. When that file is absent, it asks the Prompt whether to run the
 * backup now.
 */
#include "output/lembrete_backup.h"

#include <fmt/format.h>

namespace fiscora {

std::filesystem::path pastaBackup(const ConfigBackup& backup, const ConfigDB& db) {
    if (!backup.Diretorio.empty()) return backup.Diretorio;
    std::string_view caminho = db.Database;
    const auto doisPontos = caminho.find(':');
    // Drops a server prefix: "srv:/dados/fiscora.fdb" leaves "/dados/fiscora.fdb", giving the
    // folder "/dados/" with its trailing separator.
    if (doisPontos != std::string_view::npos) caminho.remove_prefix(doisPontos + 1);
    const auto separador = caminho.find_last_of("/\\");
    // A database path with no separator gives an empty folder, so the backup name is relative to
    // the current directory.
    if (separador == std::string_view::npos) return {};
    return std::filesystem::path(caminho.substr(0, separador + 1));
}

std::filesystem::path arquivoBackupDoDia(const ConfigBackup& backup, const ConfigDB& db,
                                         std::chrono::year_month_day dia) {
    const std::string nome =
        fmt::format("fiscora_{:04}{:02}{:02}.bkp", static_cast<int>(dia.year()),
                    static_cast<unsigned>(dia.month()), static_cast<unsigned>(dia.day()));
    return pastaBackup(backup, db) / nome;
}

std::optional<LembreteBackup> lembreteBackup(const Configuracao& config, MomentoLembrete momento,
                                             std::chrono::year_month_day hoje, Prompt& prompt) {
    if (!config.Backup.Automatico) return std::nullopt;
    const bool abertura = momento == MomentoLembrete::Abertura;
    const auto dia =
        abertura ? std::chrono::year_month_day{std::chrono::sys_days{hoje} - std::chrono::days{1}}
                 : hoje;
    LembreteBackup r;
    r.arquivo = arquivoBackupDoDia(config.Backup, config.DB, dia);
    std::error_code erro;
    // An existing file gives the result with executar false; an error from exists counts as a
    // missing file.
    if (std::filesystem::exists(r.arquivo, erro)) return r;
    // false is passed as the default answer, so the backup is not run unless the person says yes.
    r.executar = prompt.confirma(
        abertura ? "Não foi encontrado backup referente ao dia anterior. Deseja executar o "
                   "backup do banco agora ?"
                 : "Deseja executar o backup do banco agora ?",
        false);
    return r;
}

}  // namespace fiscora
