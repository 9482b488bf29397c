// FiscoraCons backup: the database copied with the engine's own tool, and
// sent on when asked.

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
namespace {

// Reads the options and the settings, picks the target file, and checks that each requested
// sending has a server. Only then does it run the backup, record today's date and send the file.
int executa(Contexto& ctx, const Argumentos& args) {
    std::filesystem::path arquivo;
    // A given path is made absolute against the current working directory, not the installation
    // folder.
    if (const auto dado = args.valor("--arquivo")) arquivo = std::filesystem::absolute(*dado);
    const bool verifica = args.tem("--verifica");
    const bool ftp = args.tem("--ftp");
    const std::string email = args.valor("--email").value_or("");
    ConfiguracaoLida lida = leConfiguracao(ctx);
    Configuracao& config = lida.config;
    if (arquivo.empty()) {
        arquivo = arquivoBackupDoDia(config.Backup, config.DB, hoje());
        // A relative default name from the settings is placed under the installation folder.
        if (arquivo.is_relative()) arquivo = ctx.pasta / arquivo;
    }
    // Both server checks run before the backup, so a missing FTP or SMTP setting costs no backup
    // run.
    if (ftp && config.Backup.FTPHost.empty()) {
        ctx.err << "FiscoraCons backup: nenhum servidor FTP configurado (Backup/FTPHost).\n";
        return kFalha;
    }
    if (!email.empty() && config.Saidas.SMTPHost.empty()) {
        ctx.err << "FiscoraCons backup: nenhum servidor SMTP configurado (Saidas/SMTPHost).\n";
        return kFalha;
    }
    const ParametrosConexao p =
        configuraConexao(config.DB.DBType, config.DB.Database, config.DB.User, config.DB.Password);
    JournalConsole journal(ctx.out, saidaEhTerminal());
    PromptConsole prompt(ctx.err, ctx.out);
    const ResultadoBackup r = executaBackup(
        p, arquivo, {.pastaPrograma = ctx.programa, .verifica = verifica}, journal, prompt);
    // After a failed backup, UltimoBkp keeps its old value and nothing is sent.
    if (!r.ok) return kFalha;
    config.Backup.UltimoBkp = formataData(hoje());
    // The date is written back through the same settings file the configuration was read from.
    lida.arquivo.grava(config);

    // Starts true, so a run with no sending requested ends with success. Each requested send can
    // only turn it false.
    bool enviado = true;
    if (ftp) enviado = enviaBackupFtp(destinoFtp(config.Backup), arquivo, journal, prompt);
    if (!email.empty()) {
        const bool mostrar = true;
        ProgressoConsole progresso(ctx.out, mostrar);
        // The email call sits on the left of &&, so it runs even when the FTP send has already
        // failed.
        enviado =
            enviaBackupEmail(config.Saidas, arquivo, email, journal, prompt, progresso) && enviado;
    }
    return enviado ? kSucesso : kFalha;
}

}  // namespace

const Comando& comandoBackup() {
    static const Comando c{
        .nome = "backup",
        .resumo = "copia o banco de dados com a ferramenta do próprio banco (gbak, osql, exp)",
        .ajuda =
            "Grava o backup em ARQUIVO (padrão: Backup/Diretorio, ou a pasta do banco,\n"
            "+ fiscora_AAAAMMDD.bkp de hoje). O arquivo anterior só é substituído quando a\n"
            "ferramenta terminou bem; então Backup/UltimoBkp recebe a data de hoje.\n"
            "Termina com 0 somente quando o backup (e cada envio pedido) deu certo.",
        .opcoes = {{.nome = "--arquivo", .valor = "ARQUIVO", .ajuda = "o arquivo do backup"},
                   {.nome = "--verifica",
                    .ajuda = "restaura o backup num banco temporário e compara o número\n"
                             "de registros de cada tabela (Firebird)"},
                   {.nome = "--ftp", .ajuda = "envia o backup ao servidor FTP da seção Backup"},
                   {.nome = "--email",
                    .valor = "ENDERECO",
                    .ajuda = "envia o backup compactado (.zip) pelo SMTP da seção Saidas"}},
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
