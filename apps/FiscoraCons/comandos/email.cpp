#include <ostream>

#include "comando.h"
#include "core/journal_console.h"
#include "core/prompt_console.h"
#include "intake/arquivos_pasta.h"
#include "intake_cons.h"
#include "mail/anexos_envio.h"
#include "mail/envio_email.h"
#include "mail/recebimento_email.h"
#include "parada.h"

namespace fiscora::cons {

int comandoEmailReceber(Contexto& ctx, const std::vector<std::string>& args) {
    std::string conta(kTodasContas);
    std::size_t inicio = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--conta" && i + 1 < args.size()) {
            conta = args[++i];
        } else if (args[i] == "--inicio" && i + 1 < args.size()) {
            try {
                inicio = std::stoul(args[++i]);
            } catch (const std::exception&) {
                inicio = 1;  // as the desktop's "Iniciar" field: not a number means 1
            }
        } else {
            throw ErroUso{"argumento inesperado: " + args[i]};
        }
    }
    IntakeCons intake(ctx);
    const auto& entradas = intake.ambiente().config.Entradas;
    const bool existe = std::any_of(entradas.begin(), entradas.end(), [&](const CaixaEntrada& c) {
        return conta == kTodasContas || c.POP3User == conta;
    });
    if (!existe) {
        ctx.err << "FiscoraCons email receber: nenhuma conta de e-mail configurada"
                << (conta == kTodasContas ? "" : " com o usuário " + conta) << ".\n";
        return kFalha;
    }
    JournalConsole journal(ctx.out, saidaEhTerminal());
    RecebimentoEmail recebimento(intake.ambiente(), journal,
                                 ofertaEmail(intake.ambiente(), intake.dm().consultaSefaz()),
                                 paradaPorSinal());
    const bool completo = recebimento.recebeEmails(conta, inicio);
    const ResumoEmail& r = recebimento.resumo();
    ctx.out << r.mensagens << " mensagem(ns) lida(s); " << r.arquivos.resumo() << '\n';
    if (!completo) ctx.err << "FiscoraCons email receber: interrompido antes do fim.\n";
    return completo && r.falhas == 0 && r.arquivos.falhas == 0 ? kSucesso : kFalha;
}

int comandoEmailEnviar(Contexto& ctx, const std::vector<std::string>& args) {
    std::string para;
    std::vector<std::string> chaves;
    std::vector<std::filesystem::path> arquivos;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--para" && i + 1 < args.size()) {
            if (!para.empty()) para += ";";
            para += args[++i];
        } else if (args[i] == "--arquivo" && i + 1 < args.size()) {
            arquivos.push_back(std::filesystem::absolute(args[++i]));
        } else if (args[i].rfind("--", 0) == 0) {
            throw ErroUso{"argumento inesperado: " + args[i]};
        } else {
            chaves.push_back(args[i]);
        }
    }
    if (para.empty()) throw ErroUso{"informe ao menos um --para ENDERECO."};
    if (chaves.empty() == arquivos.empty()) {
        throw ErroUso{"informe chaves de acesso ou --arquivo ARQUIVO (um dos dois)."};
    }
    for (const auto& a : arquivos) {
        if (!std::filesystem::is_regular_file(a)) {
            ctx.err << "FiscoraCons email enviar: arquivo não encontrado: " << a.string() << '\n';
            return kFalha;
        }
    }
    BancoAberto banco = abreBanco(ctx);
    PromptConsole prompt(ctx.err, ctx.out);
    const Configuracao& config = banco.dm->config;
    const std::filesystem::path pastaEmail =
        std::filesystem::path(config.Processamento.DirTemp) / "email";
    std::string_view assunto = kAssuntoNFe;
    bool enviado = false;
    try {
        if (!chaves.empty()) {
            removePasta(pastaEmail, false);
            const AnexosEnvio anexos = escreveAnexosDasChaves(*banco.dm->conexao, chaves, pastaEmail);
            for (const auto& chave : anexos.ausentes) {
                ctx.err << "FiscoraCons email enviar: nenhum XML guardado para a chave " << chave
                        << ".\n";
            }
            if (!anexos.ausentes.empty()) {
                removePasta(pastaEmail, false);
                return kFalha;
            }
            if (anexos.todosCTe) assunto = kAssuntoCTe;
            arquivos.clear();
            listaArquivos(pastaEmail, "*.*", arquivos);
        }
        if (arquivos.empty()) {
            prompt.erro("Nenhum arquivo para enviar!", "Atenção");
        } else {
            enviado = enviaEmail(config.Saidas, prompt, para, assunto, arquivos);
        }
    } catch (const std::exception& e) {
        prompt.erro(std::string("Erro no envio do email.\r\n") + e.what());
    }
    // Whatever happened, the mail folder does not outlive the command.
    removePasta(pastaEmail, false);
    if (enviado) ctx.out << "Email enviado com sucesso !\n";
    return enviado ? kSucesso : kFalha;
}

}  // namespace fiscora::cons
