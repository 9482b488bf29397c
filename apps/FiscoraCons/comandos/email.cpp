// FiscoraCons email receber and email enviar: the mailboxes harvested into
// the importers, and stored documents or files mailed.

#include <cctype>
#include <optional>
#include <ostream>

#include "app/pdf_exportacao.h"
#include "comando.h"
#include "core/journal_console.h"
#include "core/prompt_console.h"
#include "db/xml_documento.h"
#include "intake/arquivos_pasta.h"
#include "intake_cons.h"
#include "mail/envio_email.h"
#include "mail/recebimento_email.h"
#include "output/exporta_pacote.h"
#include "parada.h"
#include "report/ambiente_grafico.h"

namespace fiscora::cons {
namespace {

// Receives from one inbox, or from all of them when --conta is absent, starting at message
// --inicio (default 1). Before anything else it checks that some configured inbox matches. It then
// runs RecebimentoEmail, with the importers' offer and a stop on signal, and prints the totals
// from its summary.
int executaReceber(Contexto& ctx, const Argumentos& args) {
    // kTodasContas is the default account, and the check below treats it as matching every
    // configured inbox.
    const std::string conta = args.valor("--conta").value_or(std::string(kTodasContas));
    std::size_t inicio = 1;
    if (const auto texto = args.valor("--inicio")) {
        try {
            // std::stoul reads a leading run of digits, so "12x" gives 12. Text with no leading
            // number, or a number too big for unsigned long, lands in the catch.
            inicio = std::stoul(*texto);
        } catch (const std::exception&) {
            inicio = 1;  // as the desktop's "Iniciar" field: not a number means 1
        }
    }
    IntakeCons intake(ctx);
    const auto& entradas = intake.ambiente().config.Entradas;
    // With no inboxes in Entradas at all, this is false even for all accounts, so the command
    // fails without connecting.
    const bool existe = std::any_of(entradas.begin(), entradas.end(), [&](const CaixaEntrada& c) {
        return conta == kTodasContas || c.POP3User == conta;
    });
    if (!existe) {
        ctx.err << "FiscoraCons email receber: nenhuma conta de e-mail configurada"
                << (conta == kTodasContas ? "" : " com o usuário " + conta) << ".\n";
        return kFalha;
    }
    JournalConsole journal(ctx.out, saidaEhTerminal());
    // The reader receives the journal for progress, the importers' offer with the SEFAZ lookup of
    // the data module, and a stop raised by a signal. The help says Ctrl+C stops after the current
    // message.
    RecebimentoEmail recebimento(intake.ambiente(), journal,
                                 ofertaEmail(intake.ambiente(), intake.dm().consultaSefaz()),
                                 paradaPorSinal());
    // False means the run stopped before the last message, as reported just below.
    const bool completo = recebimento.recebeEmails(conta, inicio);
    const ResumoEmail& r = recebimento.resumo();
    ctx.out << r.mensagens << " mensagem(ns) lida(s); " << r.arquivos.resumo() << '\n';
    if (!completo) ctx.err << "FiscoraCons email receber: interrompido antes do fim.\n";
    // Success needs all three: a finished run, no failed messages and no failed files. For
    // example, a finished run in which one attachment failed returns kFalha.
    return completo && r.falhas == 0 && r.arquivos.falhas == 0 ? kSucesso : kFalha;
}

// What the keys name: the documents of one store, as the desktop mails the
// selection of one grid. Nothing when a key names no document, or they
// name documents of more than one store (said on `erros`).
std::optional<std::pair<Acervo, std::vector<std::int64_t>>> documentosDasChaves(
    Conexao& conexao, const std::vector<std::string>& chaves, std::ostream& erros) {
    // This stays empty until the first key is found. From then on it holds the store that every
    // later key must share.
    std::optional<Acervo> acervo;
    std::vector<std::int64_t> ids;
    bool falhou = false;
    for (const auto& chave : chaves) {
        // A key is digits and letters only; anything else is never looked up.
        bool valida = !chave.empty() && chave.size() <= 44;
        for (char c : chave) valida = valida && std::isalnum(static_cast<unsigned char>(c));
        // An invalid key becomes nullopt, the same as a key with no stored XML, and both get the
        // same message.
        const auto documento = valida ? documentoDaChave(conexao, chave) : std::nullopt;
        if (!documento) {
            erros << "FiscoraCons email enviar: nenhum XML guardado para a chave " << chave
                  << ".\n";
            // A missing key only sets the flag, so every bad key is reported before the function
            // gives nothing back. A key from another store stops the loop at once.
            falhou = true;
        } else if (acervo && *acervo != documento->acervo) {
            erros << "FiscoraCons email enviar: as chaves devem ser de uma só loja (notas de "
                     "entrada, de saída ou CT-e).\n";
            return std::nullopt;
        } else {
            acervo = documento->acervo;
            ids.push_back(documento->id);
        }
    }
    // The check on the store also covers an empty key list, which would find no store.
    if (falhou || !acervo) return std::nullopt;
    return std::make_pair(*acervo, std::move(ids));
}

// Sends one message with either the stored XML of the keys or the given files, never both. Key
// documents are first exported into the mail folder, optionally with PDFs or packed into one zip.
// The mail folder is removed at the end, whether or not the message went out.
int executaEnviar(Contexto& ctx, const Argumentos& args) {
    std::string para;
    // Repeated --para values are joined with ';', so "--para a --para b" gives "a;b".
    for (const auto& endereco : args.valores("--para")) {
        if (!para.empty()) para += ";";
        para += endereco;
    }
    const std::vector<std::string>& chaves = args.posicionais();
    std::vector<std::filesystem::path> arquivos;
    for (const auto& a : args.valores("--arquivo"))
        arquivos.push_back(std::filesystem::absolute(a));
    const bool pdf = args.tem("--pdf");
    const bool compacta = args.tem("--compacta");
    // Exactly one source is allowed. No keys and no files, or both, is a usage error.
    if (chaves.empty() == arquivos.empty()) {
        throw ErroUso{"informe chaves de acesso ou --arquivo ARQUIVO (um dos dois)."};
    }
    if (!arquivos.empty() && (pdf || compacta)) {
        throw ErroUso{"--pdf e --compacta valem para as chaves de acesso."};
    }
    // Every file is checked before the database is opened. The first missing file ends the command
    // with kFalha.
    for (const auto& a : arquivos) {
        if (!std::filesystem::is_regular_file(a)) {
            ctx.err << "FiscoraCons email enviar: arquivo não encontrado: " << a.string() << '\n';
            return kFalha;
        }
    }
    BancoAberto banco = abreBanco(ctx);
    PromptConsole prompt(ctx.err, ctx.out);
    const Configuracao& config = banco.dm->config;
    // The folder is computed before the try block so it can be removed after it, whatever was
    // thrown.
    const std::filesystem::path pasta = pastaEmail(config);
    // The NF-e subject is the default. It changes to the CT-e subject only when the keys belong to
    // the CT-e store.
    std::string_view assunto = kAssuntoNFe;
    bool enviado = false;
    // This starts true, so given files go straight to sending. Only a key export with failures
    // turns it false.
    bool exportou = true;
    try {
        if (!chaves.empty()) {
            const auto documentos = documentosDasChaves(*banco.dm->conexao, chaves, ctx.err);
            // documentosDasChaves has already written why the keys were rejected.
            if (!documentos) return kFalha;
            const auto& [acervo, ids] = *documentos;
            // The files the desktop's "Enviar por Email" attaches: named as the
            // export names them, the DANFE or DACTE beside each with --pdf,
            // all in one "Fiscora.zip" with --compacta.
            TiposExportacao tipos;
            (acervo == Acervo::CTe ? tipos.cte : tipos.nfe) = true;
            tipos.pdf = pdf;
            // The graphics environment is built only when PDFs are drawn. It stays alive until the
            // end of this block, which includes the export call.
            std::optional<relatorio::AmbienteGrafico> ambiente;
            GeradorPdf geraPdf;
            if (pdf) {
                ambiente.emplace();
                // Appending an empty component gives the installation folder with a trailing
                // separator, for example "/inst" becomes "/inst/".
                geraPdf = geradorPdfRelatorio(config, (ctx.pasta / "").string());
            }
            const AnexosEmail anexos =
                exportaParaEmail(*banco.dm->conexao, config, acervo, ids, tipos, compacta, geraPdf);
            for (const auto& falha : anexos.exportacao.falhas) ctx.err << falha << '\n';
            // A single export failure blocks the whole message, even when other attachments were
            // produced.
            exportou = anexos.exportacao.falhas.empty();
            if (acervo == Acervo::CTe) assunto = kAssuntoCTe;
            // From here on the attachments are the exported files, not anything given with
            // --arquivo.
            arquivos = anexos.arquivos;
        }
        if (!exportou) {
            // Nothing is sent short of a file.
        } else if (arquivos.empty()) {
            prompt.erro("Nenhum arquivo para enviar!", "Atenção");
        } else {
            // The sent flag is set only when this call returns. Any exception skips it and is
            // shown by the handlers below.
            enviaEmail(config.Saidas, para, assunto, arquivos);
            enviado = true;
        }
    } catch (const ErroCorreio& e) {
        prompt.erro(e.what());
    } catch (const std::exception& e) {
        prompt.erro(std::string("Erro no envio do email.\r\n") + e.what());
    }
    // Whatever happened, the mail folder does not outlive the command.
    removePasta(pasta, false);
    if (enviado) ctx.out << "Email enviado com sucesso !\n";
    // Exit is success only when the message was handed over. Failed exports, no files, or a thrown
    // error all give kFalha.
    return enviado ? kSucesso : kFalha;
}

}  // namespace

// The command is built once, on the first call, as a function-local static, so the returned
// reference stays valid for the whole run.
const Comando& comandoEmailReceber() {
    static const Comando c{
        .nome = "email receber",
        .resumo = "lê as caixas de e-mail configuradas e importa os XML anexados",
        .ajuda =
            "Lê cada caixa da seção Entradas (POP3 ou IMAP, com TLS verificando o\n"
            "servidor), guarda os anexos XML (e os XML dos zip, rar e 7z) na pasta\n"
            "temporária, oferece cada um aos importadores e exclui ou move as mensagens\n"
            "como a caixa manda, só depois de gravado o que ela entregou.\n"
            "Ctrl+C interrompe depois da mensagem atual. Termina com 1 quando foi\n"
            "interrompido ou algo falhou.",
        .opcoes = {{.nome = "--conta",
                    .valor = "USUARIO",
                    .ajuda = "só a caixa deste usuário (padrão: todas)"},
                   {.nome = "--inicio", .valor = "N", .ajuda = "começa pela mensagem N"}},
        .executa = executaReceber,
    };
    return c;
}

// This is built once like the receive command. --para is mandatory and repeatable, and keys and
// --arquivo are the two alternative sources that executaEnviar checks.
const Comando& comandoEmailEnviar() {
    static const Comando c{
        .nome = "email enviar",
        .resumo = "envia por e-mail os XML guardados das chaves, ou arquivos",
        .ajuda =
            "Uma mensagem pelo SMTP da seção Saidas, com os XML guardados das chaves\n"
            "de acesso (de uma só loja: entrada, saída ou CT-e), com os nomes da seção\n"
            "Exporta, ou os arquivos dados, anexados. --para pode repetir-se; um\n"
            "endereço pode trazer vários separados por ';' ou ','.\n"
            "Termina com 0 quando o servidor aceitou a mensagem.",
        .opcoes = {{.nome = "--para",
                    .valor = "ENDERECO",
                    .ajuda = "o destinatário",
                    .obrigatoria = true,
                    .repete = true},
                   {.nome = "--arquivo",
                    .valor = "ARQUIVO",
                    .ajuda = "um arquivo a anexar, no lugar das chaves",
                    .repete = true},
                   {.nome = "--pdf", .ajuda = "anexa também o DANFE ou DACTE de cada documento"},
                   {.nome = "--compacta", .ajuda = "junta os arquivos num só Fiscora.zip"}},
        .posicionais = {{.nome = "CHAVE", .opcional = true, .repete = true}},
        .forma = "--para ENDERECO... (CHAVE... [--pdf] [--compacta] | --arquivo ARQUIVO...)",
        .executa = executaEnviar,
    };
    return c;
}

}  // namespace fiscora::cons
