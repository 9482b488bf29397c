/*
 * Harvests mailboxes into the fiscal intake. recebeEmails walks the configured mailboxes and hands
 * each one to processaConta, which connects and runs processaMensagem on each message number in
 * turn. For each message, the parts worth keeping are saved into DirTemp, the saved XML goes to
 * the importers, and a snfetm row records the message. What the server should then do (mark seen,
 * copy, remove) is queued as a callback on the LoteArquivos batch. aplicaAcoes sends those
 * requests only after fechaLote has committed the batch. andamento_, resumo_, acoes_ and
 * situacoes_ are member state shared by every step of one run.
 */
#include "mail/recebimento_email.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <optional>

#include "core/datas.h"
#include "core/texto.h"
#include "db/mensagem_recebida.h"
#include "db/registro_eventos.h"
#include "intake/arquivos_pasta.h"
#include "intake/entidade.h"
#include "intake/oferta_importadores.h"

namespace fiscora {
namespace {

// The namespace prefix of the published NF-e and CT-e layouts: a text part
// holding it is a fiscal XML written inline.
constexpr std::string_view kPrefixoFiscal = "http://www.portalfiscal.inf.br/";

// tm_year counts years since 1900 and tm_mon counts months from 0, hence the two adjustments;
// localtime_r gives local time, not UTC.
DataHora agora() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&t, &local);
    return DataHora{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
}

// Journal mode (segundos false) pads a missing date to 16 spaces, the width of "dd/mm/yyyy hh:mm",
// so the journal columns stay aligned; the summary mode gives an empty string instead.
std::string dataTexto(const std::optional<DataHora>& d, bool segundos) {
    if (!d) return segundos ? "" : std::string(16, ' ');
    std::string t =
        fmt::format("{:02}/{:02}/{:04} {:02}:{:02}", d->dia, d->mes, d->ano, d->hora, d->minuto);
    if (segundos) t += fmt::format(":{:02}", d->segundo);
    return t;
}

// For the journal: what a stranger wrote, without control characters.
std::string visivel(std::string texto) {
    // Only bytes below 0x20 and DEL become spaces; bytes from 0x80 up are kept, so UTF-8 names
    // survive, and the length never changes.
    for (char& c : texto) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return texto;
}

// Truncates any existing file. The result is the stream state after close, so a failed open, write
// or flush all give false.
bool gravaArquivo(const std::filesystem::path& caminho, const std::string& bytes) {
    std::ofstream saida(caminho, std::ios::binary | std::ios::trunc);
    saida.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    saida.close();
    return static_cast<bool>(saida);
}

// Sets the message the importers file their notes against for as long as
// it lives and clears it however the offers end: that message is a local
// of the step that offers its files.
class OrigemDasNotas {
public:
    // The MensagemOrigem pointed to must outlive this guard. In ofereceArquivos, `origem` is
    // declared before the guard and is therefore destroyed after it.
    OrigemDasNotas(AmbienteIntake& ambiente, const MensagemOrigem* origem) : ambiente_(ambiente) {
        ambiente_.mensagem = origem;
    }
    // Runs on every exit, including an exception thrown out of an offer, so the importers never
    // keep a pointer to a destroyed origin.
    ~OrigemDasNotas() { ambiente_.mensagem = nullptr; }
    OrigemDasNotas(const OrigemDasNotas&) = delete;
    OrigemDasNotas& operator=(const OrigemDasNotas&) = delete;

private:
    AmbienteIntake& ambiente_;
};

}  // namespace

// Per-message state, built fresh in processaMensagem and filled in step order: the header first,
// then the saved files, then the offer results.
struct RecebimentoEmail::Atual {
    std::size_t numero = 0;
    CabecalhoMensagem cabecalho;
    NomesAnexos nomes;
    std::vector<std::string> arquivos;  // bare names in DirTemp, in order
    // What it saved that nobody needs once its rows are committed: attachments
    // that are no fiscal XML, and XML whose document was already on file.
    std::vector<std::string> descartaveis;
    // Reset before each offer in ofereceArquivos, so it describes only the file whose journal line
    // is being written.
    bool jaExistia = false;    // the most recent offer found its document on file
    // Sticky across all offers of the message; agendaAcoesServidor uses it to count the message as
    // delivered.
    bool jaArquivado = false;  // some offer found its document on file
    bool importou = false;
};

Oferta ofertaEmail(AmbienteIntake& ambiente, ConsultaSefaz* sefaz) {
    // Captures `ambiente` by reference and `sefaz` by value, so both must outlive every call of
    // the returned function.
    return [&ambiente, sefaz](const std::filesystem::path& arquivo) {
        return ofereceAosImportadores(ambiente, sefaz, arquivo, true);
    };
}

ServidorCorreio servidorDaCaixa(const CaixaEntrada& caixa, const std::string& arquivoCA) {
    ServidorCorreio s;
    // The single IMAP flag picks the protocol; the POP3-named host, port and user fields serve
    // both protocols.
    s.protocolo = caixa.IMAP ? ProtocoloCorreio::IMAP : ProtocoloCorreio::POP3;
    s.host = caixa.POP3Host;
    s.porta = caixa.POP3Port;
    s.usuario = caixa.POP3User;
    s.senha = caixa.POP3Password;
    s.seguranca = segurancaDasChaves(caixa.SSL, caixa.TLS);
    s.arquivoCA = arquivoCA;
    return s;
}

RecebimentoEmail::RecebimentoEmail(AmbienteIntake& ambiente, Journal& journal, Oferta oferta,
                                   std::atomic<bool>& parar, EventosEmail eventos)
    : ambiente_(ambiente),
      journal_(journal),
      oferta_(std::move(oferta)),
      parar_(parar),
      eventos_(std::move(eventos)) {}

void RecebimentoEmail::atualiza() {
    // Without a callback, progress changes stay only in andamento_, which the front end can still
    // read through andamento().
    if (eventos_.aoAtualizar) eventos_.aoAtualizar(andamento_);
}

bool RecebimentoEmail::recebeEmails(std::string_view conta, std::size_t inicio) {
    // Clears the journal and both counters, so the summary covers only this run.
    journal_.limpa();
    andamento_ = {};
    resumo_ = {};
    atualiza();
    for (const CaixaEntrada& caixa : ambiente_.config.Entradas) {
        // A mailbox is skipped unless its user matches `conta`; kTodasContas selects every
        // mailbox.
        if (conta != kTodasContas && caixa.POP3User != conta) continue;
        bool segue = true;
        // The confirmation is asked only when Processamento.Processar is off. Cancelar also raises
        // the stop flag, which ends the loop below. Não skips just this mailbox.
        if (caixa.DelTodasMsg && !ambiente_.config.Processamento.Processar) {
            const auto resposta = ambiente_.prompt.escolhe(
                "A opção para exclusão de TODAS as mensagens recebidas para esta conta está "
                "marcada.\rEmail: " +
                    caixa.POP3User +
                    "\rDeseja realmente executar o processamento e excluir TODAS as mensagem, "
                    "mesmo quando não forem XML ?",
                Prompt::Resposta::Sim);
            if (resposta == Prompt::Resposta::Cancelar) parar_ = true;
            segue = resposta == Prompt::Resposta::Sim;
        }
        if (segue) {
            if (eventos_.aoRecarregar) eventos_.aoRecarregar();
            processaConta(caixa, inicio);
            // Resets the counter between mailboxes, so a finished mailbox's "n/total" does not
            // linger.
            andamento_.contador = "0/0";
            atualiza();
        }
        // Checked after each mailbox, including one that was skipped. The flag is cleared here so
        // the next run does not stop at once; resumo_.interrompido records the stop instead.
        if (parar_) {
            journal_.adiciona("  ");
            journal_.adiciona("Recebimento de e-mails INTERROMPIDO pelo usuário !",
                              CorJornal::Vermelho, true);
            parar_ = false;
            resumo_.interrompido = true;
            break;
        }
    }
    andamento_.podeParar = false;
    atualiza();
    journal_.adiciona(" ");
    journal_.adiciona("Verificação de e-mails com XML concluída !");
    return !resumo_.interrompido;
}

void RecebimentoEmail::processaConta(const CaixaEntrada& conta, std::size_t inicio) {
    // Message numbers start at 1, so 0 is read as 1.
    if (inicio == 0) inicio = 1;
    andamento_.mensagem.clear();
    ++resumo_.contas;
    journal_.adiciona(std::string("Conectando-se ao servidor de ") +
                      (conta.IMAP ? "IMAP" : "POP3") + "... [" + conta.POP3Host + "]");
    CaixaCorreio caixa(servidorDaCaixa(conta, ambiente_.config.Saidas.EmailCAFile), conta.ReadFrom);
    // Messages are filed in groups, as the folder run files files: a commit
    // per message would set the pace of the harvest.
    LoteArquivos lote(ambiente_.conexao, lote_);
    // Leftover queued actions and message states from the previous mailbox must not be applied to
    // this one.
    acoes_ = {};
    situacoes_.clear();
    std::size_t numero = 0;
    try {
        caixa.conecta();
        if (!caixa.conectada()) {
            journal_.adiciona("Erro ao estabelecer conexão...", CorJornal::Vermelho);
            ++resumo_.falhas;
            return;
        }
        journal_.adiciona("Conexão estabelecida...");
        const std::size_t total = caixa.total();
        // Fetched once for the whole range. jaTratada indexes it by numero minus inicioSituacoes_,
        // so with inicio 5 the state of message 7 is situacoes_[2].
        situacoes_ = caixa.situacoes(inicio, total);
        inicioSituacoes_ = inicio;
        andamento_.contador = fmt::format("{}/{}", inicio, total);
        andamento_.total = total;
        // Clamped so the bar never passes its maximum when `inicio` is beyond the last message; in
        // that case the loop does not run at all.
        andamento_.posicao = std::min(inicio, total);
        atualiza();
        if (total > 0) {
            std::string titulo = "Verificando e-mails com XML";
            if (conta.UsaDiasEmail) {
                titulo += fmt::format(" recebidos nos ultimos {} dias", conta.DiasEmail);
            }
            journal_.adiciona(titulo);
            journal_.adiciona(" ");
            andamento_.podeParar = true;
            for (numero = inicio; numero <= total; ++numero) {
                andamento_.contador = fmt::format("{}/{}", numero, total);
                andamento_.posicao = numero;
                atualiza();
                // Checked after the progress callback, because that callback is where the front
                // end lets a stop press register.
                if (parar_) break;
                processaMensagem(caixa, conta, numero, lote);
                // Closing a full batch mid-mailbox means earlier messages are committed and acted
                // on the server without waiting for the whole mailbox.
                if (lote.cheio()) fechaLote(lote, caixa);
            }
        }
        fechaLote(lote, caixa);
    } catch (const std::exception& e) {
        // What was filed before the failure is kept.
        fechaLote(lote, caixa);
        // The current message's header, for the person who has to find it.
        andamento_.mensagem = fmt::format(
            "Mesagem Nº {}\nDe       : \nPara     : \nAssunto  : \nData     : ", numero);
        // numero is the message the loop had reached when the exception escaped; the header fields
        // are left blank.
        atualiza();
        journal_.adiciona(" ", CorJornal::Vermelho);
        journal_.adiciona(
            "Erro   : [" + conta.POP3User + "] " + semSenha(e.what(), conta.POP3Password),
            CorJornal::Vermelho);
        ++resumo_.falhas;
    }
    // Reached after a normal run and after a caught exception. The early return on a failed
    // connection skips it.
    encerraConta(caixa, conta);
}

void RecebimentoEmail::fechaLote(LoteArquivos& lote, CaixaCorreio& caixa) {
    try {
        // The batch's commit; the callbacks that agendaAcoesServidor registered with aposConfirmar
        // are what fill acoes_.
        lote.fecha();
    } catch (const ErroLote& erro) {
        // Rolled back: the messages stay on the server and the next run
        // reads them again.
        journal_.adiciona("Erro   : >> " + std::string(erro.what()), CorJornal::Vermelho);
        // Each file the failed batch held counts as one failure.
        for (const auto& mensagem : erro.arquivos) {
            journal_.adiciona("Msg [" + mensagem.string() + "] não gravada; mantida no servidor.",
                              CorJornal::Vermelho);
            ++resumo_.falhas;
        }
    }
    // Runs whether or not the commit failed; it sends only what the commit callbacks queued.
    aplicaAcoes(caixa);
}

void RecebimentoEmail::aplicaAcoes(CaixaCorreio& caixa) {
    // Taken out and reset first, so a failure partway leaves nothing queued to be sent again with
    // the next batch.
    AcoesServidor acoes = std::move(acoes_);
    acoes_ = {};
    const std::string& senha = caixa.servidor().senha;
    auto falha = [&](const std::exception& e) {
        journal_.adiciona("Erro   : >> " + semSenha(e.what(), senha), CorJornal::Vermelho);
        ++resumo_.falhas;
    };
    // Copies go first because an IMAP move is a copy followed by the removal queued in exclusoes.
    for (const auto& [pasta, numeros] : acoes.copias) {
        try {
            caixa.copia(numeros, pasta);
        } catch (const std::exception& e) {
            falha(e);
            // Neither seen nor removed: the next run finds its documents on
            // file and moves it then.
            auto naoCopiada = [&numeros](std::size_t n) {
                return std::find(numeros.begin(), numeros.end(), n) != numeros.end();
            };
            std::erase_if(acoes.exclusoes, naoCopiada);
            std::erase_if(acoes.lidas, naoCopiada);
        }
    }
    // Each kind of request has its own try, so a failed seen-marking still lets the removals go
    // out.
    try {
        caixa.marcaLidas(acoes.lidas);
    } catch (const std::exception& e) {
        falha(e);
    }
    try {
        caixa.exclui(acoes.exclusoes);
    } catch (const std::exception& e) {
        falha(e);
    }
}

void RecebimentoEmail::encerraConta(CaixaCorreio& caixa, const CaixaEntrada& conta) {
    // IMAP removals are only deletion marks until this expunge. When the connection has dropped,
    // they stay as marks, and jaTratada skips those messages on the next run.
    if (conta.IMAP && caixa.conectada()) {
        journal_.adiciona("    ");
        journal_.adiciona("[IMAP] Aguarde, excluindo mensagens marcadas...");
        try {
            caixa.expurga();
            journal_.adiciona("[IMAP] Exclusão finalizada!");
        } catch (const std::exception&) {
            journal_.adiciona("[IMAP] Erro na exclusão de mensagens marcadas. Verifique a pasta " +
                                  (conta.ReadFrom.empty() ? std::string("INBOX") : conta.ReadFrom),
                              CorJornal::Vermelho);
            ++resumo_.falhas;
        }
    }
    caixa.desconecta();
    andamento_.podeParar = false;
    journal_.adiciona(" ");
    journal_.adiciona("Conexão finalizada...");
    atualiza();
}

void RecebimentoEmail::linhaMensagem(const Atual& atual, std::string_view texto) {
    // importou outranks jaExistia. Only a processed file is shown in green; the other two labels
    // share purple.
    const char* situacao = atual.importou    ? "PROCESSADO    - "
                           : atual.jaExistia ? "JA EXISTENTE  - "
                                             : "IGNORADO      - ";
    const std::string linha = "Msg [" + alinhaTexto(std::to_string(atual.numero), 6, ' ', 2) +
                              " | " + dataTexto(atual.cabecalho.data, false) + "] " + situacao +
                              std::string(texto);
    journal_.adiciona(linha, atual.importou ? CorJornal::Verde : CorJornal::Roxo);
}

void RecebimentoEmail::registraFalha(const Atual& atual, const std::string& texto) {
    // Counts a failure and also writes it to the persistent log through gravaLog, with the sender
    // and subject so the message can be found.
    ++resumo_.falhas;
    EntradaLog entrada;
    entrada.tipoLog = "M";
    entrada.tipoDocumento = "E";
    entrada.mensagem =
        texto + " | De: " + atual.cabecalho.remetente + " Assunto: " + atual.cabecalho.assunto;
    gravaLog(ambiente_.conexao, ambiente_.prompt, entrada, ambiente_.isGerouLog);
}

void RecebimentoEmail::processaMensagem(CaixaCorreio& caixa, const CaixaEntrada& conta,
                                        std::size_t numero, LoteArquivos& lote) {
    Atual atual;
    atual.numero = numero;
    try {
        // Reconnects when an earlier failure dropped the session.
        if (!caixa.conectada()) caixa.conecta();
        if (jaTratada(conta, numero)) return;
        if (conta.UsaDiasEmail && !dentroDoPeriodo(caixa, conta, atual)) return;
        andamento_.anexos.clear();
        andamento_.mensagem.clear();
        std::optional<MensagemLida> lida = leMensagemInteira(caixa, conta, atual);
        if (!lida) return;
        ++resumo_.mensagens;
        // Keyed to the message number, not to how many messages were read, so the number must be a
        // multiple of 250 and the message must have been read in full.
        if (numero % 250 == 0 && eventos_.aoRecarregar) eventos_.aoRecarregar();

        MensagemRecebida linha = linhaRecebida(atual);
        // May be replaced by salvaParte with the body of a text/plain part (the last one wins).
        // linha.texto below therefore holds that body when there is one, and the header summary
        // otherwise.
        andamento_.mensagem = resumoCabecalho(atual);
        std::filesystem::create_directories(ambiente_.config.Processamento.DirTemp);
        lote.preparaArquivo();
        // Whatever this message did is undone alone when it fails.
        UnidadeTrabalho unidade(ambiente_.conexao);
        for (const ParteMensagem& parte : lida->partes) salvaParte(parte, atual);
        // Frees the decoded parts before the offers; only the saved files are needed from here on.
        lida.reset();
        atualiza();

        linha.texto = andamento_.mensagem;
        const bool linhaGravada = gravaLinha(linha);
        const bool todosOferecidos =
            ofereceArquivos(atual, conta.POP3Password, linhaGravada ? &linha : nullptr);
        // With no XML saved, the IGNORADO label is forced for this line; importou is restored for
        // concluiLinha.
        if (atual.arquivos.empty()) {
            const bool importou = atual.importou;
            atual.importou = false;
            atual.jaExistia = false;
            linhaMensagem(atual, "E-mail não possui documento XML fiscal.");
            atual.importou = importou;
        }
        // Only a row that was written can be kept or deleted.
        if (linhaGravada) concluiLinha(linha, atual.importou, conta.POP3Password);
        unidade.confirma();
        // Queued after the unit is confirmed, but the server requests wait for the batch commit.
        agendaAcoesServidor(lote, conta, atual, todosOferecidos);
    } catch (const std::exception& e) {
        journal_.adiciona("Erro   : >> " + semSenha(e.what(), conta.POP3Password),
                          CorJornal::Vermelho);
        ++resumo_.falhas;
    }
}

bool RecebimentoEmail::jaTratada(const CaixaEntrada& conta, std::size_t numero) const {
    // Unsigned arithmetic. A number below inicioSituacoes_ wraps to a huge index and, like a
    // number past the list, falls back to a default SituacaoMensagem.
    const std::size_t indice = numero - inicioSituacoes_;
    const SituacaoMensagem situacao =
        indice < situacoes_.size() ? situacoes_[indice] : SituacaoMensagem{};
    // A run that ended before its expunge already dealt with it.
    if (situacao.excluida) return true;
    // Seen messages are skipped only for IMAP mailboxes set to read unseen messages.
    return conta.IMAP && conta.UnRead && situacao.lida;
}

bool RecebimentoEmail::dentroDoPeriodo(CaixaCorreio& caixa, const CaixaEntrada& conta,
                                       Atual& atual) {
    // The header alone is asked for only here, where the date window needs it
    // before the body, or for the log of a body that could not be read: a
    // request less per message.
    try {
        atual.cabecalho = leCabecalho(caixa.cabecalho(atual.numero));
    } catch (const std::exception& e) {
        linhaMensagem(atual, "Erro ao ler mensagem");
        registraFalha(atual, "Erro ao ler msg. >> " + semSenha(e.what(), conta.POP3Password));
        return false;
    }
    // A message without a readable Date is always kept.
    if (!atual.cabecalho.data) return true;
    // Compares whole days and ignores the time of day. With DiasEmail 3, a message dated exactly
    // three days ago equals `limite` and is kept; one dated four days ago is dropped.
    const auto limite = std::chrono::sys_days(hoje()) - std::chrono::days(conta.DiasEmail);
    const auto dia = std::chrono::sys_days(std::chrono::year_month_day(
        std::chrono::year(atual.cabecalho.data->ano),
        std::chrono::month(static_cast<unsigned>(atual.cabecalho.data->mes)),
        std::chrono::day(static_cast<unsigned>(atual.cabecalho.data->dia))));
    if (dia < limite) {
        linhaMensagem(atual, "Email recebido antes da data configurada.");
        return false;
    }
    return true;
}

std::optional<MensagemLida> RecebimentoEmail::leMensagemInteira(CaixaCorreio& caixa,
                                                                const CaixaEntrada& conta,
                                                                Atual& atual) {
    std::optional<MensagemLida> lida;
    try {
        // The message's bytes are let go as soon as they are taken apart.
        lida = leMensagem(caixa.mensagem(atual.numero));
    } catch (const std::exception& e) {
        // When UsaDiasEmail is set, the header was already read by dentroDoPeriodo. Otherwise it
        // is fetched now, only so the journal and the log can show sender and subject; a failure
        // here is ignored.
        if (!conta.UsaDiasEmail) {
            try {
                atual.cabecalho = leCabecalho(caixa.cabecalho(atual.numero));
            } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): logged without it
            }
        }
        linhaMensagem(atual, "Erro ao ler mensagem");
        registraFalha(atual, "Erro ao ler msg. >> " + semSenha(e.what(), conta.POP3Password));
        return std::nullopt;
    }
    // The parsed header replaces the one read earlier only when it has a sender or a subject, so
    // an unparsable full message keeps the separately fetched header.
    if (!lida->cabecalho.remetente.empty() || !lida->cabecalho.assunto.empty()) {
        atual.cabecalho = lida->cabecalho;
    }
    return lida;
}

MensagemRecebida RecebimentoEmail::linhaRecebida(const Atual& atual) {
    const DataHora momento = agora();
    MensagemRecebida linha;
    // The row's date carries only the day. The time goes into `hora` on a fixed base day, so the
    // moment is split across two fields.
    linha.data = DataHora{momento.ano, momento.mes, momento.dia, 0, 0, 0};
    linha.hora = DataHora{1899, 12, 30, momento.hora, momento.minuto, momento.segundo};
    linha.sequencia = static_cast<std::int64_t>(atual.numero);
    // Sender, recipients and subject are cut to 100 by cortaTexto before being written.
    linha.remetente = cortaTexto(atual.cabecalho.remetente, 100);
    linha.destinatarios = cortaTexto(atual.cabecalho.destinatarios, 100);
    linha.assunto = cortaTexto(atual.cabecalho.assunto, 100);
    linha.envio = atual.cabecalho.data;
    return linha;
}

std::string RecebimentoEmail::resumoCabecalho(const Atual& atual) {
    return fmt::format("Msg nro : {}\nDe      : {}\nPara    : {}\nAssunto : {}\nData    : {}",
                       atual.numero, atual.cabecalho.remetente, atual.cabecalho.destinatarios,
                       atual.cabecalho.assunto, dataTexto(atual.cabecalho.data, true));
}

bool RecebimentoEmail::gravaLinha(MensagemRecebida& linha) {
    try {
        gravaMensagemRecebida(ambiente_.conexao, linha);
        return true;
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): filed without its row
        return false;
    }
}

bool RecebimentoEmail::ofereceArquivos(Atual& atual, const std::string& senha,
                                       const MensagemRecebida* linha) {
    const std::filesystem::path temporaria = ambiente_.config.Processamento.DirTemp;
    // Notes filed from this message point back to its row, when it has one.
    std::optional<MensagemOrigem> origem;
    // Only a written row can be pointed at; otherwise the guard below sets a null origin.
    if (linha) {
        origem = MensagemOrigem{linha->data, linha->hora, linha->sequencia, linha->remetente,
                                linha->assunto};
    }
    const OrigemDasNotas durante(ambiente_, origem ? &*origem : nullptr);
    try {
        for (const std::string& nome : atual.arquivos) {
            // importou temporarily holds just this file's result so the journal line shows this
            // file's status; afterwards it becomes the OR over every file. For example, the first
            // file imported and the second already on file prints PROCESSADO, then JA EXISTENTE,
            // and leaves importou true.
            atual.jaExistia = false;
            const bool antes = atual.importou;
            atual.importou = false;
            ResultadoOferta r;
            try {
                // An attachment that fails is undone alone.
                UnidadeTrabalho arquivo(ambiente_.conexao);
                r = oferta_(nome);
                arquivo.confirma();
            } catch (...) {
                // Restores the OR of the earlier files before the exception leaves. The outer
                // catch then stops the remaining files and reports false.
                atual.importou = antes;
                throw;
            }
            resumo_.arquivos.registra(r);
            atual.jaExistia = r.jaExistia;
            atual.jaArquivado = atual.jaArquivado || r.jaExistia;
            atual.importou = r.importado;
            linhaMensagem(atual, nome);
            atual.importou = antes || r.importado;
            if (r.importado) {
                std::error_code ec;
                // An imported file leaves DirTemp at once. A file already on file is deleted only
                // after the commit. A file that was neither stays in DirTemp.
                std::filesystem::remove(temporaria / nome, ec);
            } else if (r.jaExistia) {
                atual.descartaveis.push_back(nome);
            }
        }
        return true;
    } catch (const std::exception& e) {
        journal_.adiciona("Erro   : >> " + semSenha(e.what(), senha), CorJornal::Vermelho);
        ++resumo_.falhas;
        return false;
    }
}

void RecebimentoEmail::concluiLinha(const MensagemRecebida& linha, bool importou,
                                    const std::string& senha) {
    try {
        // Runs inside the message's unit. A row is kept, marked as holding a note, only when some
        // file was imported; otherwise the row is deleted.
        if (importou) {
            marcaMensagemComNota(ambiente_.conexao, linha);
        } else {
            excluiMensagemRecebida(ambiente_.conexao, linha);
        }
    } catch (const std::exception& e) {
        journal_.adiciona("Erro   : >> " + semSenha(e.what(), senha), CorJornal::Vermelho);
        ++resumo_.falhas;
    }
}

void RecebimentoEmail::agendaAcoesServidor(LoteArquivos& lote, const CaixaEntrada& conta,
                                           Atual& atual, bool todosOferecidos) {
    // Documents already on file were delivered by an earlier read of this
    // message (a run that ended before it could move it, say).
    const bool entregou = atual.importou || atual.jaArquivado;
    // Removed once only, even when two keys ask for it: a second copy
    // into MoveTo would duplicate the message there. Only once the
    // message's rows are committed: a run that dies before that finds
    // the message again.
    const bool remove = (todosOferecidos && !atual.arquivos.empty() && conta.DelArqEx) ||
                        (conta.DelMsg && entregou) || conta.DelTodasMsg;
    const std::filesystem::path temporaria = ambiente_.config.Processamento.DirTemp;
    lote.aposConfirmar(std::to_string(atual.numero),
                       [this, &conta, numero = atual.numero, entregou, remove, temporaria,
                        descartaveis = std::move(atual.descartaveis)] {
                           for (const auto& nome : descartaveis) {
                               std::error_code ec;
                               std::filesystem::remove(temporaria / nome, ec);
                           }
                           // Every committed IMAP message is marked seen, whether or not it is
                           // removed.
                           if (conta.IMAP) acoes_.lidas.push_back(numero);
                           if (remove) pedeRemocao(conta, numero, entregou);
                       });
}

void RecebimentoEmail::pedeRemocao(const CaixaEntrada& conta, std::size_t numero, bool entregou) {
    // Not delivered, with MoveToN set: the message goes there. Otherwise it goes to MoveTo when
    // set. With both empty it is only removed. POP3 has no folders, so only the removal is queued.
    if (conta.IMAP) {
        if (!entregou && !conta.MoveToN.empty()) {
            acoes_.copias[conta.MoveToN].push_back(numero);
        } else if (!conta.MoveTo.empty()) {
            acoes_.copias[conta.MoveTo].push_back(numero);
        }
    }
    acoes_.exclusoes.push_back(numero);
}

void RecebimentoEmail::salvaParte(const ParteMensagem& parte, Atual& atual) {
    // Either name counts. An unnamed part counts only when it is an attachment, or a text/xml part
    // whose body contains the fiscal namespace prefix.
    const bool temNome = !parte.nomeArquivo.empty() || !parte.nomeTipo.empty();
    const bool xmlSemNome = parte.texto && !temNome && !parte.anexo && (parte.tipo == "text/xml") &&
                            parte.conteudo.find(kPrefixoFiscal) != std::string::npos;
    if (!temNome && !parte.anexo && !xmlSemNome) {
        // Other unnamed parts, such as HTML bodies, are dropped without being saved.
        if (parte.tipo == "text/plain") andamento_.mensagem = textoExibido(parte);
        return;
    }
    const std::filesystem::path temporaria = ambiente_.config.Processamento.DirTemp;
    const std::string nome = atual.nomes.nomePara(parte.nomeArquivo, parte.nomeTipo);
    andamento_.anexos.push_back(
        "Anexo : " + visivel(parte.nomeArquivo.empty() ? parte.nomeTipo : parte.nomeArquivo));
    const std::filesystem::path caminho = temporaria / nome;
    bool salvo = false;
    try {
        std::error_code ec;
        // Clears any stale file of that name, so a part that is not saved below cannot leave an
        // old file behind.
        std::filesystem::remove(caminho, ec);
        // A named part that is not an attachment is written only when it holds the fiscal prefix;
        // an inline named image, say, is skipped silently.
        if (parte.anexo || parte.conteudo.find(kPrefixoFiscal) != std::string::npos) {
            if (!gravaArquivo(caminho, parte.conteudo)) {
                throw std::runtime_error("não foi possível gravar " + caminho.string());
            }
            salvo = true;
        }
    } catch (const std::exception& e) {
        linhaMensagem(atual, "Erro ao salvar anexo");
        registraFalha(atual, "Erro ao salvar anexo. >> " + std::string(e.what()));
    }
    if (!salvo) return;
    // Compared in upper case, so ".xml" and ".Xml" both match.
    const std::string extensao = maiusculas(std::filesystem::path(nome).extension().string());
    if (extensao == ".XML") {
        atual.arquivos.push_back(nome);
        return;
    }
    // An archive that could not be unpacked goes too: its XML never reached
    // anybody, and the message is still on the server.
    atual.descartaveis.push_back(nome);
    // Only these three extensions are unpacked. Any other saved file just waits to be deleted
    // after the commit.
    if (extensao == ".ZIP" || extensao == ".RAR" || extensao == ".7Z") {
        descompactaAnexo(caminho, atual);
    }
}

void RecebimentoEmail::descompactaAnexo(const std::filesystem::path& arquivo, Atual& atual) {
    const std::filesystem::path temporaria = ambiente_.config.Processamento.DirTemp;
    const std::filesystem::path pastaZip = temporaria / "zip";
    const std::string nomeArquivo = arquivo.filename().string();
    // Unpacks into DirTemp/zip within limites_. On failure the archive stays listed as
    // discardable, so it still goes after the commit.
    const ResultadoExtracao r = extraiArquivo(arquivo, pastaZip, limites_);
    if (!r.ok) {
        journal_.adiciona("ERRO NA DESCOMPACTAÇÃO - " + nomeArquivo +
                              (r.motivo.empty() ? "" : " (" + r.motivo + ")"),
                          CorJornal::Vermelho);
        ++resumo_.falhas;
        atualiza();
        return;
    }
    for (const auto& extraido : r.arquivos) {
        const std::string extensao = maiusculas(extraido.extension().string());
        std::error_code ec;
        // Only XML and PDF are copied up into DirTemp under a name reserved in NomesAnexos. XML is
        // offered, and PDF only waits to be deleted. A failed copy drops the file without a
        // journal line.
        if (extensao == ".XML" || extensao == ".PDF") {
            const std::string nome = atual.nomes.reserva(extraido.filename().string());
            std::filesystem::copy_file(extraido, temporaria / nome,
                                       std::filesystem::copy_options::overwrite_existing, ec);
            if (!ec && extensao == ".XML") atual.arquivos.push_back(nome);
            if (!ec && extensao == ".PDF") atual.descartaveis.push_back(nome);
        }
        // Every extracted file leaves the zip folder whatever its type, so that folder does not
        // grow across archives.
        std::filesystem::remove(extraido, ec);
    }
    std::error_code ec;
    // The archive is deleted now; its later removal from the discardable list finds nothing and is
    // ignored through the error code.
    std::filesystem::remove(arquivo, ec);
    journal_.adiciona("DESCOMPACTADO - " + nomeArquivo);
    atualiza();
}

}  // namespace fiscora
