#include <ostream>

#include "comando.h"
#include "configuracao_cons.h"
#include "core/datas.h"
#include "core/journal_console.h"
#include "core/progresso.h"
#include "core/prompt_console.h"
#include "db/parametros_conexao.h"
#include "output/backup_banco.h"
#include "output/envio_backup_email.h"
#include "output/envio_ftp.h"
#include "output/lembrete_backup.h"

namespace fiscora::cons {

int comandoBackup(Contexto& ctx, const std::vector<std::string>& args) {
    std::filesystem::path arquivo;
    bool verifica = false;
    bool ftp = false;
    std::string email;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--arquivo" && i + 1 < args.size()) {
            arquivo = std::filesystem::absolute(args[++i]);
        } else if (args[i] == "--verifica") {
            verifica = true;
        } else if (args[i] == "--ftp") {
            ftp = true;
        } else if (args[i] == "--email" && i + 1 < args.size()) {
            email = args[++i];
        } else {
            throw ErroUso{"argumento inesperado: " + args[i]};
        }
    }
    ConfiguracaoLida lida = leConfiguracao(ctx);
    Configuracao& config = lida.config;
    if (arquivo.empty()) {
        arquivo = arquivoBackupDoDia(config.Backup, config.DB, hoje());
        if (arquivo.is_relative()) arquivo = ctx.pasta / arquivo;
    }
    if (ftp && config.Backup.FTPHost.empty()) {
        ctx.err << "FiscoraCons backup: nenhum servidor FTP configurado (Backup/FTPHost).\n";
        return kFalha;
    }
    if (!email.empty() && config.Saidas.SMTPHost.empty()) {
        ctx.err << "FiscoraCons backup: nenhum servidor SMTP configurado (Saidas/SMTPHost).\n";
        return kFalha;
    }
    const ParametrosConexao p =
        ConfiguraConexao(config.DB.DBType, config.DB.Database, config.DB.User, config.DB.Password);
    JournalConsole journal(ctx.out, saidaEhTerminal());
    PromptConsole prompt(ctx.err, ctx.out);
    const ResultadoBackup r = executaBackup(
        p, arquivo, {.pastaPrograma = ctx.programa, .verifica = verifica}, journal, prompt);
    if (!r.ok) return kFalha;
    config.Backup.UltimoBkp = formataData(hoje());
    lida.arquivo.grava(config);

    bool enviado = true;
    if (ftp) enviado = enviaBackupFtp(destinoFtp(config.Backup), arquivo, journal, prompt);
    if (!email.empty()) {
        const bool mostrar = true;
        ProgressoConsole progresso(ctx.out, mostrar);
        enviado =
            enviaBackupEmail(config.Saidas, arquivo, email, journal, prompt, progresso) && enviado;
    }
    return enviado ? kSucesso : kFalha;
}

}  // namespace fiscora::cons
