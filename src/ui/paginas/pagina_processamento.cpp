/*
 * Builds the processing page: a folder box and a mail account box, each with start and stop
 * commands, and two journals, the entries one with the current message's header and attachments,
 * and the outputs one, switched through a hidden tab bar. A file counter and bar sit at the
 * bottom. executa is the path for folder runs: comeca claims the page and disables both start
 * commands, then a ProcessamentoPasta is built with the output journal, the default importers and
 * the shared parar_ flag. The given work runs with its progress reported through mostra, and
 * afterwards the tally, mostraFim and termina restore the page. emExecucao_ keeps a second run
 * from starting while one is going.
 */
#include "pagina_processamento.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "intake/contagem_oferta.h"
#include "intake/oferta_importadores.h"
#include "manifesto/verifica_cancelamentos.h"
#include "ui/comum/journal_janela.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/dialogos/janela_opcoes_processamento.h"

namespace fiscora {
namespace {

// The last item of both boxes; choosing it means every folder or every account.
const QString kTodos = QStringLiteral("<todos>");

}  // namespace

PaginaProcessamento::PaginaProcessamento(ModuloDados& dm, PromptJanela& prompt, QWidget* pai)
    : QWidget(pai),
      dm_(dm),
      prompt_(prompt),
      edtDirProc_(new QComboBox),
      acaoSelecionaPasta_(new QAction(QStringLiteral("Selecionar..."), this)),
      acaoProcessa_(new QAction(QStringLiteral("Processar pasta"), this)),
      acaoParar_(new QAction(QStringLiteral("Parar"), this)),
      edtEmailProc_(new QComboBox),
      edtMsgIniciar_(new QLineEdit),
      acaoRecebeEmail_(new QAction(QStringLiteral("Receber e-mail "), this)),
      acaoPararEmail_(new QAction(QStringLiteral("Parar"), this)),
      journais_(new QTabWidget),
      entradas_(new QWidget),
      mEntrada_(new QTextEdit),
      mEmail_(new QTextEdit),
      mAnexos_(new QTextEdit),
      lblEmailsEnt_(new QLabel(QStringLiteral("0/0"))),
      prgrsbrEmailsEnt_(new QProgressBar),
      mSaida_(new QTextEdit),
      cxLabelMsg_(new QLabel),
      lblArqProc_(new QLabel(QStringLiteral("0/0"))),
      cxLabel2_(new QLabel(QStringLiteral("Processamento"))),
      prgrsbrArqProc_(new QProgressBar),
      journalSaida_(std::make_unique<JournalJanela>(*mSaida_)),
      journalEntrada_(std::make_unique<JournalJanela>(*mEntrada_)) {
    // Editable, so a path can be typed as well as picked.
    edtDirProc_->setEditable(true);
    edtDirProc_->setObjectName(QStringLiteral("edtDirProc"));
    edtDirProc_->setMinimumContentsLength(30);
    acaoSelecionaPasta_->setObjectName(QStringLiteral("btnSelDirProcEnt"));
    acaoSelecionaPasta_->setToolTip(QStringLiteral("Seleciona diretório"));
    acaoProcessa_->setObjectName(QStringLiteral("btnProcArq"));
    acaoParar_->setObjectName(QStringLiteral("btnStopProcFolder"));
    acaoParar_->setToolTip(QStringLiteral("Interrompe o processamento de pastas"));
    // Off while idle; comeca, executa and mostra decide when it is clickable during a run.
    acaoParar_->setEnabled(false);
    connect(acaoSelecionaPasta_, &QAction::triggered, this,
            &PaginaProcessamento::selecionaDiretorio);
    connect(acaoProcessa_, &QAction::triggered, this, &PaginaProcessamento::processaPastaEscolhida);
    connect(acaoParar_, &QAction::triggered, this, &PaginaProcessamento::parar);

    edtEmailProc_->setObjectName(QStringLiteral("edtEmailProc"));
    edtEmailProc_->setMinimumContentsLength(20);
    edtMsgIniciar_->setObjectName(QStringLiteral("edtMsgIniciar"));
    edtMsgIniciar_->setMaximumWidth(80);
    acaoRecebeEmail_->setObjectName(QStringLiteral("btnRecebeEmail"));
    acaoPararEmail_->setObjectName(QStringLiteral("btnStopEmail"));
    acaoPararEmail_->setToolTip(QStringLiteral("Interrompe o processamento de emails"));
    acaoPararEmail_->setEnabled(false);
    connect(acaoRecebeEmail_, &QAction::triggered, this,
            &PaginaProcessamento::recebeEmailsEscolhidos);
    // Both stop commands go to the same parar handler.
    connect(acaoPararEmail_, &QAction::triggered, this, &PaginaProcessamento::parar);

    mEntrada_->setReadOnly(true);
    mEntrada_->setObjectName(QStringLiteral("mEntrada"));
    mEmail_->setReadOnly(true);
    mEmail_->setObjectName(QStringLiteral("mEmail"));
    mAnexos_->setReadOnly(true);
    mAnexos_->setObjectName(QStringLiteral("mAnexos"));
    lblEmailsEnt_->setObjectName(QStringLiteral("lblEmailsEnt"));
    prgrsbrEmailsEnt_->setObjectName(QStringLiteral("prgrsbrEmailsEnt"));
    // The mail journal on the left; the current message's header and its
    // attachments on the right; the message counter and bar below.
    auto* mensagem = new QSplitter(Qt::Vertical);
    mensagem->addWidget(mEmail_);
    mensagem->addWidget(mAnexos_);
    auto* lados = new QSplitter(Qt::Horizontal);
    lados->addWidget(mEntrada_);
    lados->addWidget(mensagem);
    lados->setStretchFactor(0, 3);
    lados->setStretchFactor(1, 2);
    auto* contagemEmails = new QHBoxLayout;
    contagemEmails->addWidget(new QLabel(QStringLiteral("E-mails")));
    contagemEmails->addWidget(prgrsbrEmailsEnt_, 1);
    contagemEmails->addWidget(lblEmailsEnt_);
    auto* layoutEntradas = new QVBoxLayout(entradas_);
    layoutEntradas->setContentsMargins(0, 0, 0, 0);
    layoutEntradas->addWidget(lados, 1);
    layoutEntradas->addLayout(contagemEmails);

    mSaida_->setObjectName(QStringLiteral("mSaida"));
    journais_->addTab(entradas_, QStringLiteral("ENTRADAS"));
    journais_->addTab(mSaida_, QStringLiteral("SAÍDAS"));
    // The tab bar is hidden; comeca switches journals by making the run's journal the current
    // widget.
    journais_->tabBar()->hide();

    cxLabelMsg_->setObjectName(QStringLiteral("cxLabelMsg"));
    auto* linha = new QHBoxLayout;
    linha->addWidget(cxLabel2_);
    linha->addWidget(prgrsbrArqProc_, 1);
    linha->addWidget(lblArqProc_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxLabelMsg_);
    layout->addWidget(journais_, 1);
    layout->addLayout(linha);
}

PaginaProcessamento::~PaginaProcessamento() = default;

void PaginaProcessamento::carregaPastas() {
    edtDirProc_->clear();
    const auto& pastas = dm_.config.Saidas.Diretorio;
    if (pastas.size() == 1 && pastas.front().empty()) {
        edtDirProc_->addItem(qtexto(dm_.config.Processamento.DirTemp));
    }
    for (const auto& p : pastas) {
        if (!p.empty()) edtDirProc_->addItem(qtexto(p));
    }
    edtDirProc_->addItem(kTodos);
    edtDirProc_->setCurrentIndex(edtDirProc_->count() - 1);
}

void PaginaProcessamento::carregaContas() {
    edtEmailProc_->clear();
    for (const CaixaEntrada& caixa : dm_.config.Entradas) {
        // One line per inbox, by its POP3 user.
        edtEmailProc_->addItem(qtexto(caixa.POP3User));
    }
    edtEmailProc_->addItem(kTodos);
    edtEmailProc_->setCurrentIndex(edtEmailProc_->count() - 1);
}

void PaginaProcessamento::selecionaDiretorio() {
    QFileDialog dialogo(this, QStringLiteral("Fiscora - Selecionar diretório"));
    dialogo.setFileMode(QFileDialog::Directory);
    dialogo.setOption(QFileDialog::ShowDirsOnly);
    const QString atual = edtDirProc_->currentText();
    if (atual != kTodos && !atual.isEmpty()) dialogo.setDirectory(atual);
    if (prompt_.executa(dialogo) != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
    QString pasta = dialogo.selectedFiles().front();
    // A trailing slash is added, so choosing "/x/y" puts "/x/y/" in the box.
    if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    edtDirProc_->setCurrentText(pasta);
}

void PaginaProcessamento::mostraBarra(int posicao, int total) {
    // A bar whose maximum is 0 is a busy animation: between folders, and
    // over a folder without files, nothing is busy.
    prgrsbrArqProc_->setRange(0, std::max(total, 1));
    prgrsbrArqProc_->setValue(posicao);
}

void PaginaProcessamento::mostra(const AndamentoPasta& a) {
    // Only folders with files are recorded, and a later update for the same folder replaces its
    // pair, so mostraFim sums each folder's last position and total once.
    if (a.total > 0) arquivosPorPasta_[a.pasta] = {a.posicao, a.total};
    lblArqProc_->setText(qtexto(a.contador));
    cxLabel2_->setText(qtexto(a.status));
    mostraBarra(a.posicao, a.total);
    acaoParar_->setEnabled(a.podeParar);
    // Lets the page repaint and a click on Parar be handled, since the run works on this thread.
    QCoreApplication::processEvents();
}

void PaginaProcessamento::mostraFim(bool completo) {
    int tratados = 0;
    int listados = 0;
    // Folders left at 3/5 and 2/2 give "5/7" and a bar at 5 of 7.
    for (const auto& [pasta, arquivos] : arquivosPorPasta_) {
        tratados += arquivos.first;
        listados += arquivos.second;
    }
    lblArqProc_->setText(QStringLiteral("%1/%2").arg(tratados).arg(listados));
    cxLabel2_->setText(completo ? QStringLiteral("Processamento concluído")
                                : QStringLiteral("Processamento interrompido"));
    mostraBarra(tratados, listados);
}

bool PaginaProcessamento::executa(const std::function<bool(ProcessamentoPasta&)>& trabalho,
                                  bool automatico) {
    // A busy page or a missing connection returns false at once and leaves the page untouched.
    if (!comeca(*mSaida_)) return false;
    // The stop button comes alive once a folder is being read.
    acaoParar_->setEnabled(false);
    // Only a manual run moves focus, and only when neither Processar nor ProcManifesto is set.
    if (!automatico && !dm_.config.Processamento.Processar && !dm_.modos.ProcManifesto) {
        mSaida_->setFocus();
    }

    // Declared before run in the same scope, so it outlives run, which holds the callbacks that
    // refer to it.
    AmbienteIntake ambiente{*dm_.conexao, dm_.config, dm_.modos, prompt_, dm_.isGerouLog};
    // Without SEFAZ configured (no own company) the importers and the
    // re-check get no service: with SEFAZ/Verificar on each consultation
    // then fails and says so, as the importer reports it.
    ConsultaSefaz* sefaz = dm_.consultaSefaz();
    EventosPasta eventos;
    eventos.aoAtualizar = [this](const AndamentoPasta& a) { mostra(a); };
    eventos.verificaCancelamentos = [this, &ambiente, sefaz, automatico] {
        try {
            verificaCancelamentos(ambiente, sefaz);
        } catch (const std::exception& e) {
            // The re-check logs each note's failure itself; what reaches
            // here (the list could not be read) must not end the run.
            if (!automatico) prompt_.erro(e.what());
        }
    };
    eventos.aoConcluirRaiz = [this] {
        if (aoConcluirRaiz) aoConcluirRaiz();
    };
    // Counted when final: a file may be offered again later in the run.
    ContagemOferta contagem;
    eventos.aoConcluirArquivo = [&contagem](const std::filesystem::path&,
                                            const SituacaoArquivo& situacao) {
        contagem.registra(situacao);
    };
    // Cleared so that mostraFim counts this run's folders only.
    arquivosPorPasta_.clear();
    ProcessamentoPasta run(ambiente, *journalSaida_, ofertaPadrao(ambiente, sefaz), parar_,
                           std::move(eventos));
    bool completo = false;
    try {
        // An exception counts as an incomplete run; it is shown, and the tally and the restored
        // commands still follow.
        completo = trabalho(run);
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
    }
    // The run's tally, as the console prints it.
    journalSaida_->adiciona(contagem.resumo(), CorJornal::Padrao, true);
    mostraFim(completo);
    termina();
    return completo;
}

bool PaginaProcessamento::comeca(QWidget& journal) {
    // Refuses while a run is going or without a connection; otherwise it disables both start
    // commands and tells the window the page is busy.
    if (emExecucao_ || !dm_.conexao) return false;
    emExecucao_ = true;
    acaoProcessa_->setEnabled(false);
    acaoRecebeEmail_->setEnabled(false);
    acaoParar_->setEnabled(true);
    journais_->setCurrentWidget(&journal);
    if (aoMudarExecucao) aoMudarExecucao(true);
    return true;
}

void PaginaProcessamento::termina() {
    // parar_ is reset so the next run does not stop at once.
    parar_ = false;
    acaoParar_->setEnabled(false);
    acaoPararEmail_->setEnabled(false);
    acaoProcessa_->setEnabled(true);
    acaoRecebeEmail_->setEnabled(true);
    emExecucao_ = false;
    if (aoMudarExecucao) aoMudarExecucao(false);
}

void PaginaProcessamento::processaPastaEscolhida() {
    if (emExecucao_ || !dm_.conexao) return;
    // The dialog's choice holds for this run only.
    const GuardaOpcoesProcessamento guarda(dm_.config);
    JanelaOpcoesProcessamento opcoes(dm_.config, window());
    // Cancelling the options dialog starts nothing; the guard still restores the configuration on
    // return.
    if (prompt_.executa(opcoes) != QDialog::Accepted) return;
    const QString escolhida = edtDirProc_->currentText();
    if (escolhida == kTodos) {
        // The manual run passes false to processaTodas; the automatic one passes true.
        executa([](ProcessamentoPasta& run) { return run.processaTodas(false); }, false);
    } else {
        executa(
            [&](ProcessamentoPasta& run) {
                // escolhida is captured by reference, which holds because executa runs the work
                // before this method returns.
                return run.processaPasta(utf8(escolhida), true, false);
            },
            false);
    }
}

bool PaginaProcessamento::processaTodasAutomatico() {
    const bool r = executa([](ProcessamentoPasta& run) { return run.processaTodas(true); }, true);
    edtDirProc_->setCurrentText(kTodos);
    return r;
}

}  // namespace fiscora
