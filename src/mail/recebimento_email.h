#pragma once
// Harvesting the configured mailboxes: every message is read, its XML
// attachments (and the XML inside its archives, and the text parts that
// hold a fiscal XML) are saved into the temporary folder and offered to
// the importers, the message is recorded in snfetm, and it is removed or
// moved on the server as its mailbox's keys say. No window code: the front
// end shows the journal and `AndamentoEmail`, answers through Prompt and
// sets the stop flag; the automatic cycle calls `recebeEmails` as well.
//
// A message is marked seen, moved or removed only after the rows of what it
// delivered are committed (reading it never sets IMAP's \Seen); removals are
// marks until the expunge at the end of the mailbox (IMAP) or the end of the
// session (POP3). So a run killed midway leaves every message whose rows
// were not committed unseen on the server, and the next run finds the
// documents of the others on file and removes those messages then, as it
// would have: a message whose documents are all on file counts as having
// delivered them, and one already marked deleted is left to the expunge.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/configuracao.h"
#include "core/journal.h"
#include "db/mensagem_recebida.h"
#include "intake/ambiente_intake.h"
#include "intake/consulta_protocolo.h"
#include "intake/contagem_oferta.h"
#include "intake/descompacta.h"
#include "intake/lote_arquivos.h"
#include "intake/oferta.h"
#include "mail/caixa_correio.h"
#include "mail/nome_anexo.h"
#include "mail/partes_mensagem.h"

namespace fiscora {

// The value of the mailbox field that selects every mailbox.
inline constexpr std::string_view kTodasContas = "<todos>";

// What the "ENTRADAS" page shows while mail is read.
struct AndamentoEmail {
    std::string contador = "0/0";     // "<message>/<count>"
    std::size_t posicao = 0;          // the bar's position
    std::size_t total = 0;            // the bar's maximum
    bool podeParar = false;           // while a mailbox is connected
    std::string mensagem;             // the current message's header summary, or its text
    std::vector<std::string> anexos;  // "Anexo : <name>" per attachment
};

struct EventosEmail {
    // Whenever the page would be redrawn (each message, each archive); the
    // front end draws and lets its event loop run, which is how a stop
    // button is pressed mid-run.
    std::function<void(const AndamentoEmail&)> aoAtualizar;
    // Before each mailbox and every 250 messages, for a front end that
    // keeps working lists open.
    std::function<void()> aoRecarregar;
};

// What a run did, for a front end's summary and exit status.
struct ResumoEmail {
    int contas = 0;     // mailboxes read
    int mensagens = 0;  // messages read in full
    int falhas = 0;     // mailboxes not reached, messages or attachments not read, errors
    ContagemOferta arquivos;
    bool interrompido = false;
};

// The importers for files saved from mail (bare names in DirTemp).
// `ambiente` and `sefaz` must outlive the returned function.
Oferta ofertaEmail(AmbienteIntake& ambiente, ConsultaSefaz* sefaz);

// The server of a mailbox record; `arquivoCA` as the settings give it.
ServidorCorreio servidorDaCaixa(const CaixaEntrada& caixa, const std::string& arquivoCA);

class RecebimentoEmail {
public:
    // `oferta` takes a bare file name in Processamento.DirTemp (see
    // ofertaEmail); `parar` is the stop flag of the front end.
    RecebimentoEmail(AmbienteIntake& ambiente, Journal& journal, Oferta oferta,
                     std::atomic<bool>& parar, EventosEmail eventos = {});

    // btnRecEmailClick: every mailbox whose user is `conta` (every one for
    // kTodasContas), from message `inicio` on. Returns false when the user
    // stopped it.
    bool recebeEmails(std::string_view conta, std::size_t inicio = 1);
    // One mailbox.
    void processaConta(const CaixaEntrada& caixa, std::size_t inicio = 1);

    const AndamentoEmail& andamento() const { return andamento_; }
    const ResumoEmail& resumo() const { return resumo_; }
    void defineLimites(const LimitesDescompactacao& limites) { limites_ = limites; }
    // How many messages (or how long) between commits.
    void defineLote(const LimitesLote& lote) { lote_ = lote; }

private:
    struct Atual;  // the message being read
    // The message's rows go into `lote`'s transaction; its removal from the
    // server waits until they are committed.
    void processaMensagem(CaixaCorreio& caixa, const CaixaEntrada& conta, std::size_t numero,
                          LoteArquivos& lote);
    // The steps of one message, in their order.
    // Marked deleted by a run that ended before its expunge, or seen where
    // only unseen messages are read: left alone.
    bool jaTratada(const CaixaEntrada& conta, std::size_t numero) const;
    // Reads the header; false (and told) when it fails or the message is
    // older than the mailbox's window of days.
    bool dentroDoPeriodo(CaixaCorreio& caixa, const CaixaEntrada& conta, Atual& atual);
    // The message taken apart; nullopt (and told) when it cannot be read.
    std::optional<MensagemLida> leMensagemInteira(CaixaCorreio& caixa, const CaixaEntrada& conta,
                                                  Atual& atual);
    static MensagemRecebida linhaRecebida(const Atual& atual);
    static std::string resumoCabecalho(const Atual& atual);
    // The message's row in snfetm (its moment may move on a second when
    // taken); false when it could not be written, and the message is filed
    // without it.
    bool gravaLinha(MensagemRecebida& linha);
    // Offers the saved XML to the importers, their notes pointing at `linha`
    // when it was written; false when an offer failed (told).
    bool ofereceArquivos(Atual& atual, const std::string& senha, const MensagemRecebida* linha);
    // The row kept as holding a note, or removed when nothing was filed.
    void concluiLinha(const MensagemRecebida& linha, bool importou, const std::string& senha);
    // What the server is asked once the message's rows are committed.
    void agendaAcoesServidor(LoteArquivos& lote, const CaixaEntrada& conta, Atual& atual,
                             bool todosOferecidos);
    // Commits the messages of `lote` and then marks, moves and removes on the
    // server those that asked for it; when the commit fails they all stay
    // there as they were.
    void fechaLote(LoteArquivos& lote, CaixaCorreio& caixa);
    // What the committed messages asked of the server, one request per kind.
    struct AcoesServidor {
        std::vector<std::size_t> lidas;
        std::map<std::string, std::vector<std::size_t>> copias;  // by folder
        std::vector<std::size_t> exclusoes;
    };
    void aplicaAcoes(CaixaCorreio& caixa);
    void salvaParte(const ParteMensagem& parte, Atual& atual);
    void descompactaAnexo(const std::filesystem::path& arquivo, Atual& atual);
    void pedeRemocao(const CaixaEntrada& conta, std::size_t numero, bool entregou);
    void linhaMensagem(const Atual& atual, std::string_view texto);
    void registraFalha(const Atual& atual, const std::string& texto);
    void encerraConta(CaixaCorreio& caixa, const CaixaEntrada& conta);
    void atualiza();

    AmbienteIntake& ambiente_;
    Journal& journal_;
    Oferta oferta_;
    std::atomic<bool>& parar_;
    EventosEmail eventos_;
    LimitesDescompactacao limites_;
    LimitesLote lote_;
    std::vector<SituacaoMensagem> situacoes_;  // of the mailbox being read, from its first message
    std::size_t inicioSituacoes_ = 1;
    AcoesServidor acoes_;
    AndamentoEmail andamento_;
    ResumoEmail resumo_;
};

}  // namespace fiscora
