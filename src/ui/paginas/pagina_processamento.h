#pragma once
// The processing page: the journals "ENTRADAS" (mail, with the current
// message's header and attachments, its counter and bar) and "SAÍDAS"
// (folders), the file counter, the bar with its estimate, the mail harvest
// with its mailbox choice, start number and stop button, and the folder run
// itself with its folder choice and stop button. The run stays on the
// window's thread and connection; it keeps the window alive by letting the
// event loop run between files, which is when the stop button is noticed.

#include <QWidget>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ciclo_manifesto.h"
#include "app/modulo_dados.h"
#include "intake/ambiente_intake.h"
#include "intake/pasta_processamento.h"

class QAction;
class QComboBox;
class QLineEdit;
class QLabel;
class QProgressBar;
class QTabWidget;
class QTextEdit;

namespace fiscora {

class JournalJanela;
class PromptJanela;

class PaginaProcessamento final : public QWidget {
    Q_OBJECT
public:
    PaginaProcessamento(ModuloDados& dm, PromptJanela& prompt, QWidget* pai = nullptr);
    ~PaginaProcessamento() override;

    // The ribbon's part of the page.
    QComboBox& edtDirProc() { return *edtDirProc_; }
    QAction& btnSelDirProcEnt() { return *acaoSelecionaPasta_; }
    QAction& btnProcArq() { return *acaoProcessa_; }
    QAction& btnStopProcFolder() { return *acaoParar_; }
    QComboBox& edtEmailProc() { return *edtEmailProc_; }
    QLineEdit& edtMsgIniciar() { return *edtMsgIniciar_; }
    QAction& btnRecebeEmail() { return *acaoRecebeEmail_; }
    QAction& btnStopEmail() { return *acaoPararEmail_; }

    // The folder list: a lone empty folder offers the temporary folder; then
    // every configured folder; then "<todos>", selected.
    void carregaPastas();
    // The mailbox list: each configured mailbox's user, then "<todos>",
    // selected.
    void carregaContas();

    // "Receber e-mail ": the mailbox in the field (every one for "<todos>"),
    // from the message number in "Iniciar" (1 when empty or not a number).
    void recebeEmailsEscolhidos();

    // "Processar pasta": asks the processing options for this run, then the
    // folder in the field, or every folder for "<todos>".
    void processaPastaEscolhida();
    // The timer's run: every folder, nobody asked anything.
    bool processaTodasAutomatico();
    // The plain timer tick's steps around the folder run: every mailbox into
    // "ENTRADAS", and the ERP hand-off in the integration window. Each gives
    // what went wrong, for the event log; neither stops the cycle.
    std::vector<std::string> recebeEmailsAutomatico();
    std::vector<std::string> executaIntegracao();
    // The manifest task's tick: one whole cycle (the folder run when
    // Processar is on, every own company's distribution, the cancellation
    // check, the ERP hand-off). nullopt when a run already holds the page.
    std::optional<ResultadoCiclo> executaCicloManifesto();
    void selecionaDiretorio();
    void parar() { parar_ = true; }
    bool emExecucao() const { return emExecucao_; }

    QTextEdit& mSaida() { return *mSaida_; }
    QTextEdit& mEntrada() { return *mEntrada_; }
    QTextEdit& mEmail() { return *mEmail_; }
    QTextEdit& mAnexos() { return *mAnexos_; }
    QLabel& lblEmailsEnt() { return *lblEmailsEnt_; }
    QProgressBar& prgrsbrEmailsEnt() { return *prgrsbrEmailsEnt_; }
    QLabel& cxLabelMsg() { return *cxLabelMsg_; }
    QLabel& lblArqProc() { return *lblArqProc_; }
    QLabel& cxLabel2() { return *cxLabel2_; }
    QProgressBar& prgrsbrArqProc() { return *prgrsbrArqProc_; }

    // Called when a run begins and when it ends (the window locks and
    // unlocks its other commands, refreshes its counters).
    std::function<void(bool emExecucao)> aoMudarExecucao;
    // After each folder root (the window refreshes its counters).
    std::function<void()> aoConcluirRaiz;

private:
    bool executa(const std::function<bool(ProcessamentoPasta&)>& trabalho, bool automatico);
    // Holds the page for a run that writes into `journal` (false when one
    // already holds it), and lets it go.
    bool comeca(QWidget& journal);
    // One harvest into "ENTRADAS"; what went wrong, one line each.
    std::vector<std::string> recebeEmails(std::string_view conta, std::size_t inicio);
    void termina();
    void mostra(const AndamentoPasta& andamento);
    void mostraBarra(int posicao, int total);
    // After the run: the files handled of those listed over every folder.
    void mostraFim(bool completo);

    ModuloDados& dm_;
    PromptJanela& prompt_;
    QComboBox* edtDirProc_;
    QAction* acaoSelecionaPasta_;
    QAction* acaoProcessa_;
    QAction* acaoParar_;
    QComboBox* edtEmailProc_;
    QLineEdit* edtMsgIniciar_;
    QAction* acaoRecebeEmail_;
    QAction* acaoPararEmail_;
    QTabWidget* journais_;
    QWidget* entradas_;
    QTextEdit* mEntrada_;
    QTextEdit* mEmail_;
    QTextEdit* mAnexos_;
    QLabel* lblEmailsEnt_;
    QProgressBar* prgrsbrEmailsEnt_;
    QTextEdit* mSaida_;
    QLabel* cxLabelMsg_;
    QLabel* lblArqProc_;
    QLabel* cxLabel2_;
    QProgressBar* prgrsbrArqProc_;
    std::unique_ptr<JournalJanela> journalSaida_;
    std::unique_ptr<JournalJanela> journalEntrada_;
    // Files handled and listed in each folder of the current run.
    std::map<std::filesystem::path, std::pair<int, int>> arquivosPorPasta_;
    std::atomic<bool> parar_{false};
    bool emExecucao_ = false;
};

}  // namespace fiscora
