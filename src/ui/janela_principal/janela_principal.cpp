/*
 * The application's main window: a ribbon (Faixa) at the top, a stack of pages in the middle, the
 * scrolling message bar and a status bar. inicia must run after construction and before the window
 * is shown. It checks start-up, takes the manifest lock, builds the pages and the ribbon and
 * starts the automatic-processing timer; a failure sets podeExibir_ to false, and showEvent then
 * quits. Tab changes go through abaMudou, which switches the page and re-runs its search through
 * paginaMudou, and grades_ maps each grid definition's name to its Grade. The single-shot timer
 * drives cicloAutomatico, and closeEvent may hold off closing while a run or a backup is pending.
 */
#include "janela_principal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>
#include <initializer_list>
#include <iostream>

#include "app/verifica_inicio.h"
#include "consulta/definicoes_grade.h"
#include "consulta/formatos.h"
#include "consulta/listas_nomes.h"
#include "consulta/listas_pesquisa.h"
#include "core/datas.h"
#include "core/versao.h"
#include "db/contadores.h"
#include "db/existencia.h"
#include "db/registro_eventos.h"
#include "output/lembrete_backup.h"
#include "ui/comum/janela_progresso.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/dialogos/janela_notas_canceladas.h"
#include "ui/faixa/carregador_listas.h"
#include "ui/faixa/esquema_cores.h"
#include "ui/faixa/faixa.h"
#include "ui/faixa/lista_pesquisa.h"
#include "ui/grade/grade.h"
#include "ui/grade/notas_cte.h"
#include "ui/janela_principal/barra_rolante.h"
#include "ui/janela_principal/indicadores_teclado.h"
#include "ui/paginas/pagina_backup.h"
#include "ui/paginas/pagina_gerencial.h"
#include "ui/paginas/pagina_manifesto.h"
#include "ui/paginas/pagina_mensagens.h"
#include "ui/paginas/pagina_processamento.h"
#include "ui/paginas/pagina_registros.h"

namespace fiscora {
namespace {

const QString kTitulo = QStringLiteral("Fiscora | Gerenciador de XML");

// The icon is drawn at run time: a white bold "F" centred on a blue 32-pixel square.
QIcon iconeFiscora() {
    QPixmap figura(32, 32);
    figura.fill(QColor(0x1f, 0x3f, 0x8f));
    QPainter pintor(&figura);
    pintor.setPen(Qt::white);
    QFont fonte = pintor.font();
    fonte.setBold(true);
    fonte.setPixelSize(22);
    pintor.setFont(fonte);
    pintor.drawText(figura.rect(), Qt::AlignCenter, QStringLiteral("F"));
    return QIcon(figura);
}

}  // namespace

JanelaPrincipal::JanelaPrincipal(ModuloDados& dm, PromptJanela& prompt, QWidget* pai)
    : QMainWindow(pai),
      dm_(dm),
      prompt_(prompt),
      faixa_(new Faixa),
      paginas_(new QStackedWidget),
      barra_(new BarraRolante),
      progresso_(std::make_unique<JanelaProgresso>(dm.isShown, this)) {
    setWindowTitle(kTitulo);
    setWindowIcon(iconeFiscora());
    setMinimumSize(780, 612);
    prompt_.definePai(this);
    barra_->setObjectName(QStringLiteral("JvScrollText1"));
    paginas_->setObjectName(QStringLiteral("pgCtrlProc"));

    auto* centro = new QWidget;
    auto* layout = new QVBoxLayout(centro);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(faixa_);
    layout->addWidget(paginas_, 1);
    layout->addWidget(barra_);
    setCentralWidget(centro);

    auto* texto = new QLabel(QStringLiteral("Fiscora | O nome já diz tudo."));
    texto->setObjectName(QStringLiteral("lblStatus"));
    statusBar()->addWidget(texto, 1);
    lblUsuario = new QLabel;
    lblUsuario->setObjectName(QStringLiteral("lblUsuario"));
    statusBar()->addPermanentWidget(lblUsuario);
    // The keyboard indicators sit in the status bar as a permanent widget, after the user's name.
    statusBar()->addPermanentWidget(new IndicadoresTeclado(statusBar()));

    // The timer is only connected here; inicia starts it when automatic processing is on, and
    // alternaProcessamento stops or starts it later.
    tmrSNFeT_.setSingleShot(true);
    connect(&tmrSNFeT_, &QTimer::timeout, this, &JanelaPrincipal::cicloAutomatico);
}

JanelaPrincipal::~JanelaPrincipal() {
    // The timer stops first, so no cycle can start while the window is being taken apart.
    tmrSNFeT_.stop();
    removeImpressoesTemporarias();
    if (carregadorListas_ != nullptr) carregadorListas_->para();
    // The message bar is ours: the catalogue must not draw on it once it is gone.
    dm_.mensagens.defineBarra(nullptr);
    dm_.ScrollMsg = nullptr;
}

QAction* JanelaPrincipal::comando(const QString& nome) const {
    return findChild<QAction*>(nome);
}

Grade* JanelaPrincipal::grade(const std::string& nome) const {
    const auto i = grades_.find(nome);
    return i == grades_.end() ? nullptr : i->second;
}

Grade* JanelaPrincipal::gradeAtual() const {
    QWidget* pagina = paginas_->currentWidget();
    if (pagina == nullptr) return nullptr;
    // The NF-e page holds its own stack of two grids, entries and exits, and the one on top is the
    // current grid; any other page gives the first Grade found under it, or null.
    if (pagina->objectName() == QLatin1String("tbshtN") && paginasNotas_ != nullptr) {
        return qobject_cast<Grade*>(paginasNotas_->currentWidget());
    }
    return pagina->findChild<Grade*>();
}

bool JanelaPrincipal::inicia() {
    progressoEmJanela(dm_, this);
    if (!verificaInicio(dm_, prompt_, barra_)) {
        podeExibir_ = false;
        return false;
    }
    if (dm_.modos.ProcManifesto) {
        try {
            // An exception means the lock could not be taken at all, while an empty result means
            // another instance holds it; both stop the start-up.
            trava_ = TravaManifesto::adquire(dm_.pastaPrograma(), "FiscoraTA");
        } catch (const std::exception& e) {
            prompt_.erro(e.what());
            podeExibir_ = false;
            return false;
        }
        if (!trava_) {
            prompt_.erro("Já existe uma instância em execução!");
            podeExibir_ = false;
            return false;
        }
    }
    // processamento_ exists only after constroiPaginas, so the calls on it below depend on this
    // order.
    constroiPaginas();
    constroiFaixa();
    configuraListas();
    atualizaComandosSefaz();
    processamento_->carregaPastas();
    processamento_->carregaContas();
    processamento_->aoMudarExecucao = [this](bool executando) { emExecucao(executando); };
    processamento_->aoConcluirRaiz = [this] { atualizaInformacoes(); };
    for (const char* nome : {"sfnetne", "sfnetns", "sfnetct"}) {
        if (Grade* g = grade(nome)) g->visao().installEventFilter(this);
    }

    // The settings win over a stored layout: the layout goes first.
    restauraLayouts();
    if (Grade* entradas = grade("sfnetne");
        entradas != nullptr && !dm_.config.Opcoes.ShowMsgManif) {
        entradas->visao().setColumnHidden(gradeEntradas().indice("NR_DIASCONF"), true);
    }
    aplicaCorLookAndFeel(qtexto(dm_.config.Opcoes.CORLNFGE));
    faixa_->selecionaAba(QStringLiteral("Entidades"));
    // abaMudou is called directly so the Entidades page and its lists are set up now; the window
    // is not yet visible, so its search waits for primeiraAtivacao.
    abaMudou(QStringLiteral("Entidades"));

    std::error_code ec;
    // A missing nsu folder is created; the error code absorbs any failure, so start-up goes on
    // without it.
    std::filesystem::create_directories(dm_.pastaPrograma() / "nsu", ec);

    const auto& proc = dm_.config.Processamento;
    if (proc.Processar || dm_.modos.ProcManifesto) {
        if (!dm_.modos.ProcTarefa) ativaTrayIcon();
        // An interval below 1 minute becomes 2. For example, Intervalo 5 gives 300000 ms, while
        // task mode starts its single cycle after one second.
        const int intervalo = proc.Intervalo < 1 ? 2 : proc.Intervalo;
        tmrSNFeT_.setInterval(dm_.modos.ProcTarefa ? 1000 : intervalo * 60000);
        tmrSNFeT_.start();
        processamento_->cxLabelMsg().setText(
            QStringLiteral("Processamento automático está ativo!"));
    } else {
        dm_.isShown = true;
    }

    atualizaInformacoes();
    setWindowTitle(kTitulo + QStringLiteral(" - Versão: ") + qtexto(versaoExe(true)));
    if (!proc.DirTemp.empty()) std::filesystem::create_directories(proc.DirTemp, ec);
    return true;
}

void JanelaPrincipal::constroiPaginas() {
    Conexao& conexao = *dm_.conexao;
    const CoresGrade cores = CoresGrade::daConfiguracao(dm_.config.Opcoes);
    // Each grid gets the colours, reports its failures through the prompt, keeps the ribbon's tool
    // buttons in step through ferramentasMudaram, and is registered in grades_ under its
    // definition's name.
    auto novaGrade = [&](const DefinicaoGrade& d, const QString& nome) {
        auto* g = new Grade(conexao, d);
        g->setObjectName(nome);
        g->defineCores(cores);
        g->defineAoFalhar([this](const std::string& erro) { prompt_.erro(erro); });
        connect(g, &Grade::ferramentasMudaram, this, &JanelaPrincipal::setBtnDownTabs);
        grades_[d.nome] = g;
        return g;
    };
    auto pagina = [&](const QString& nome, QWidget* conteudo) {
        auto* p = new QWidget;
        p->setObjectName(nome);
        auto* layout = new QVBoxLayout(p);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(conteudo);
        paginas_->addWidget(p);
        return p;
    };

    paginaDaAba_[QStringLiteral("Entidades")] =
        pagina(QStringLiteral("tbshtEntidades"),
               novaGrade(gradeEntidades(), QStringLiteral("cxgrdSNFeTE")));

    paginasNotas_ = new QStackedWidget;
    paginasNotas_->addWidget(novaGrade(gradeEntradas(), QStringLiteral("cxgrdSNFeTNE")));
    paginasNotas_->addWidget(novaGrade(gradeSaidas(), QStringLiteral("cxgrdSNFeTNS")));
    paginaDaAba_[QStringLiteral("NF-e")] = pagina(QStringLiteral("tbshtN"), paginasNotas_);

    Grade* cte = novaGrade(gradeCTe(), QStringLiteral("cxgrdSNFeTCT"));
    // The CT-e model fills NOTAS after it reads each range of rows. The complement reads
    // dm_.conexao at call time, while the detail keeps the connection reference taken here.
    cte->modelo().defineComplemento([this](ModeloConsulta& m, int primeira, int ultima) {
        preencheNotasCTe(*dm_.conexao, m, primeira, ultima);
    });
    cte->defineDetalhe(detalheNotasCTe(conexao));
    paginaDaAba_[QStringLiteral("CT-e")] = pagina(QStringLiteral("tbshtCT"), cte);

    paginaDaAba_[QStringLiteral("S@T/NFC-e")] =
        pagina(QStringLiteral("tbshtSAT"), novaGrade(gradeSAT(), QStringLiteral("cxgrdSNFeTSAT")));
    manifesto_ = new PaginaManifesto(dm_, prompt_, *progresso_);
    manifesto_->grade().defineCores(cores);
    connect(&manifesto_->grade(), &Grade::ferramentasMudaram, this,
            &JanelaPrincipal::setBtnDownTabs);
    grades_[gradeManifesto().nome] = &manifesto_->grade();
    manifesto_->alternaProcessamento = [this] { return alternaProcessamento(); };
    manifesto_->aoManifestar = [this] { atualizaInformacoes(); };
    paginaDaAba_[QStringLiteral("Manifesto (MD-e)")] =
        pagina(QStringLiteral("tbshtManifesto"), manifesto_);

    processamento_ = new PaginaProcessamento(dm_, prompt_);
    paginaDaAba_[QStringLiteral("Processamento")] =
        pagina(QStringLiteral("tbshtProc"), processamento_);

    mensagens_ = new PaginaMensagens(conexao, prompt_, *progresso_);
    grades_[gradeMensagens().nome] = &mensagens_->grade();
    paginaDaAba_[QStringLiteral("Mensagens")] = pagina(QStringLiteral("tbshtM"), mensagens_);
    gerencial_ = new PaginaGerencial(conexao, prompt_, *progresso_);
    paginaDaAba_[QStringLiteral("Gerencial")] =
        pagina(QStringLiteral("tbshtGerencial"), gerencial_);

    registros_ = new PaginaRegistros(conexao, prompt_, *progresso_);
    registros_->grade().defineCores(cores);
    connect(&registros_->grade(), &Grade::ferramentasMudaram, this,
            &JanelaPrincipal::setBtnDownTabs);
    grades_[gradeRegistros().nome] = &registros_->grade();
    paginaDaAba_[QStringLiteral("Registros")] = pagina(QStringLiteral("tbshtLog"), registros_);

    backup_ = new PaginaBackup(dm_, prompt_, *progresso_);
    // The backup page is filled once, while the pages are being built.
    backup_->preenche();
    paginaDaAba_[QStringLiteral("Backup")] = pagina(QStringLiteral("tbshtBackup"), backup_);

    informacoes_ = new QLabel;
    informacoes_->setObjectName(QStringLiteral("lblInformacoes"));
    informacoes_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    informacoes_->setMargin(16);
    paginaDaAba_[QStringLiteral("Fiscora")] = pagina(QStringLiteral("tbshtFiscora"), informacoes_);
}

void JanelaPrincipal::abaMudou(const QString& aba) {
    const auto i = paginaDaAba_.find(aba);
    if (i == paginaDaAba_.end()) return;
    paginas_->setCurrentWidget(i->second);
    // The NF-e filter group is shared by the NF-e and S@T/NFC-e tabs and is moved into whichever
    // of them is being shown.
    if (filtroNFe_ != nullptr &&
        (aba == QLatin1String("NF-e") || aba == QLatin1String("S@T/NFC-e"))) {
        faixa_->levaGrupo(filtroNFe_, aba);
        // "Campo" and " =" narrow notes only.
        for (QWidget* campo : std::initializer_list<QWidget*>{edtCdCampo, edtVrCampo}) {
            // The parent widgets are hidden, so each field disappears together with its caption.
            campo->parentWidget()->setVisible(aba == QLatin1String("NF-e"));
        }
    }
    if (aba == QLatin1String("NF-e")) {
        carregaPickLists();
        mostraDocumento();
    } else if (aba == QLatin1String("CT-e")) {
        carregaPickLists();
    }
    // A search runs only once the window is visible; the first one comes from primeiraAtivacao.
    if (isVisible()) paginaMudou();
    setBtnDownTabs();
}

void JanelaPrincipal::paginaMudou() {
    const QString pagina = paginas_->currentWidget()->objectName();
    if (pagina == QLatin1String("tbshtN")) {
        // Each note search runs inside the progress window, and its errors reach the user through
        // the prompt.
        pesquisaComProgresso([this] { pesquisaNotas(); });
    } else if (pagina == QLatin1String("tbshtEntidades")) {
        pesquisaComProgresso([this] { pesquisaEntidades(); });
    } else if (pagina == QLatin1String("tbshtCT")) {
        pesquisaComProgresso([this] { pesquisaCTe(); });
    } else if (pagina == QLatin1String("tbshtSAT")) {
        pesquisaComProgresso([this] { pesquisaSAT(); });
    } else if (pagina == QLatin1String("tbshtLog")) {
        registros_->pesquisa();
    } else if (pagina == QLatin1String("tbshtM")) {
        mensagens_->pesquisa();
    } else if (pagina == QLatin1String("tbshtManifesto")) {
        // One company configured: it is the one to show.
        if (manifesto_->edtDestinatario().count() == 2) {
            manifesto_->edtDestinatario().setCurrentIndex(1);
        }
        manifesto_->pesquisa();
    } else if (pagina == QLatin1String("tbshtFiscora")) {
        atualizaInformacoes();
    }
}

void JanelaPrincipal::mostraDocumento() {
    if (paginasNotas_ == nullptr || rdGrpTipoNfe == nullptr) return;
    // Index 0 of the type selector means entries and shows the first grid of the NF-e stack; any
    // other index shows the exits grid.
    const bool entrada = rdGrpTipoNfe->currentIndex() == 0;
    paginasNotas_->setCurrentIndex(entrada ? 0 : 1);
    for (GrupoFaixa* g : faixa_->grupos(QStringLiteral("NF-e"))) {
        if (g->titulo() == QStringLiteral("Operações")) g->setVisible(entrada);
    }
    // They act on entry notes only; on exits they would do nothing.
    for (const char* situacao : {"R", "P", "D", "C", "L"}) {
        if (QAction* a = comando(QStringLiteral("btnSituacao") + QLatin1String(situacao))) {
            a->setEnabled(entrada);
        }
    }
    setBtnDownTabs();
}

void JanelaPrincipal::setBtnDownTabs() {
    QAction* filtros = comando(QStringLiteral("btnToolsFiltro"));
    QAction* agrupar = comando(QStringLiteral("btnToolsAgrupar"));
    if (filtros == nullptr || agrupar == nullptr) return;
    const Grade* g = gradeAtual();
    {
        // Signals are blocked so that matching the check marks to the current grid does not fire
        // the commands' handlers.
        const QSignalBlocker bloqueio(filtros);
        filtros->setChecked(g != nullptr && g->filtroVisivel());
    }
    {
        const QSignalBlocker bloqueio(agrupar);
        agrupar->setChecked(g != nullptr && g->caixaAgrupamentoVisivel());
    }
    for (const char* nome : {"btnToolsAgrupar", "btnToolsFiltro", "btnToolsColunas"}) {
        // The three tool commands are enabled only when the current page has a grid.
        comando(QLatin1String(nome))->setEnabled(g != nullptr);
    }
}

void JanelaPrincipal::showEvent(QShowEvent* evento) {
    QMainWindow::showEvent(evento);
    if (!podeExibir_) {
        // The quit is queued instead of run inside the show event, so it happens once control
        // returns to the event loop.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return;
    }
    if (primeiraAtivacaoPendente_) {
        primeiraAtivacaoPendente_ = false;
        // The first activation is deferred to the event loop, so the window is drawn before the
        // first search and any dialogs.
        QTimer::singleShot(0, this, &JanelaPrincipal::primeiraAtivacao);
    }
}

void JanelaPrincipal::primeiraAtivacao() {
    // With no user logged in, the program ends here as well.
    if (dm_.Usuario.empty() || !podeExibir_) {
        QCoreApplication::quit();
        return;
    }
    // The order is: backup reminder, the current page's search, cancelled notes, and then the
    // switch to the processing or manifest tab.
    lembraBackup(false);
    paginaMudou();
    mostraNotasCanceladas();
    if (dm_.modos.ProcManifesto) {
        faixa_->selecionaAba(QStringLiteral("Manifesto (MD-e)"));
    } else if (dm_.config.Processamento.Processar) {
        faixa_->selecionaAba(QStringLiteral("Processamento"));
    }
}

bool JanelaPrincipal::lembraBackup(bool fechando) {
    if (backup_ == nullptr || !dm_.conexao) return false;
    // lembreteBackup decides from the settings and today's date whether to remind, and an empty
    // result means there is nothing to do. The file name is put on the backup page even when the
    // run is declined.
    const auto lembrete = lembreteBackup(
        dm_.config, fechando ? MomentoLembrete::Fechamento : MomentoLembrete::Abertura, hoje(),
        prompt_);
    if (!lembrete) return false;
    backup_->edtArqBackup().setText(qtexto(lembrete->arquivo.string()));
    if (!lembrete->executar) return false;
    faixa_->selecionaAba(QStringLiteral("Backup"));
    backup_->executaBackupDoLembrete(qtexto(lembrete->arquivo.string()));
    // true only when a backup was started; closeEvent uses it to keep the window open.
    return true;
}

void JanelaPrincipal::mostraNotasCanceladas() {
    // DiasCanc of 0 or less turns the dialog off; when it is on, the dialog opens only if there
    // are records.
    if (dm_.config.Processamento.DiasCanc <= 0 || !dm_.conexao) return;
    try {
        if (!JanelaNotasCanceladas::temRegistros(*dm_.conexao)) return;
        JanelaNotasCanceladas janela(*dm_.conexao, prompt_, this);
        prompt_.executa(janela);
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
    }
}

void JanelaPrincipal::pesquisaComProgresso(const std::function<void()>& pesquisa) {
    if (!podeExibir_) return;
    // The progress window is hidden on both paths. Only std::exception is caught, and after it the
    // error goes to the prompt.
    progresso_->exibe(0, "Carregando registros...");
    try {
        pesquisa();
    } catch (const std::exception& e) {
        progresso_->oculta();
        prompt_.erro(e.what());
        return;
    }
    progresso_->oculta();
}

void JanelaPrincipal::pesquisaFiltroNFe() {
    if (faixa_->abaAtual() == QLatin1String("S@T/NFC-e")) {
        pesquisaSAT();
    } else {
        pesquisaNotas();
    }
}

void JanelaPrincipal::emExecucao(bool executando) {
    // While a folder run lets the event loop turn, nothing else may use the
    // connection: only the run's own stop button stays usable.
    faixa_->abas().setEnabled(!executando);
    for (GrupoFaixa* g : faixa_->grupos(QStringLiteral("Processamento"))) {
        for (QToolButton* b : g->findChildren<QToolButton*>()) {
            // The two stop buttons are recognised by their default actions and stay enabled.
            if (b->defaultAction() != &processamento_->btnStopProcFolder() &&
                b->defaultAction() != &processamento_->btnStopEmail())
                b->setEnabled(!executando);
        }
    }
    if (!executando) {
        atualizaInformacoes();
        // A close asked for during the run is carried out once the run ends, queued so it runs
        // after control returns to the event loop.
        if (fecharAoTerminar_) QTimer::singleShot(0, this, &QWidget::close);
    }
}

void JanelaPrincipal::atualizaInformacoes() {
    if (!dm_.conexao) return;
    try {
        // The reminder counts are taken on every call; only the document counts wait for their
        // page.
        ContagensInformacoes c = contaLembretes(*dm_.conexao, hoje());
        atualizaLembretes(dm_.mensagens, c, dm_.config.Opcoes.ShowMsgManif);
        // Counting every note of a large store takes seconds: the figures
        // are counted when their page shows (entering it counts them again).
        const auto pagina = paginaDaAba_.find(QStringLiteral("Fiscora"));
        if (informacoes_ != nullptr && pagina != paginaDaAba_.end() &&
            paginas_->currentWidget() == pagina->second) {
            contaDocumentos(*dm_.conexao, c);
            informacoes_->setText(
                QStringLiteral("<h3>Informações</h3><table>"
                               "<tr><td>NF-e de entrada:</td><td align=right>%1</td></tr>"
                               "<tr><td>NF-e de saída:</td><td align=right>%2</td></tr>"
                               "<tr><td>NF-e gerenciadas:</td><td align=right>%3</td></tr>"
                               "<tr><td>CT-e:</td><td align=right>%4</td></tr>"
                               "<tr><td>Total de documentos:</td><td align=right>%5</td></tr>"
                               "</table>")
                    .arg(c.entradas)
                    .arg(c.saidas)
                    .arg(c.notasFiscais())
                    .arg(c.conhecimentos)
                    .arg(c.total()));
        }
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
    }
    // The cities are read again when the list is next opened or typed into.
    if (edtCidade != nullptr) edtCidade->esquece();
}

void JanelaPrincipal::carregaPickLists() {
    if (!dm_.conexao || edtEmit == nullptr) return;
    // The loader is created once and reused; inicia takes the reader, the handler for the names
    // and the error handler.
    if (carregadorListas_ == nullptr) carregadorListas_ = new CarregadorListas(this);
    carregadorListas_->inicia(
        [this] {
            // The first names; the rest are found as the user types.
            Resultado r;
            r.colunas = {"NOME"};
            // nomesEntidades with an empty filter gives the first names, and each becomes a
            // one-column row.
            for (auto& nome : nomesEntidades(*dm_.conexao, {})) r.linhas.push_back({nome});
            return r;
        },
        [this](const QStringList& nomes) {
            preenchePickLists(nomes);
            faixa_->update();
        },
        [this](const std::string& erro) { prompt_.erro(erro); });
}

void JanelaPrincipal::preenchePickLists(const QStringList& nomes) {
    // The issuer and recipient lists of both NF-e and CT-e show the same names.
    for (ListaPesquisa* lista : {edtEmit, edtDest, edtEmitCT, edtDestCT}) {
        lista->mostraEntradas(nomes);
    }
}

void JanelaPrincipal::ativaTrayIcon() {
    // Without a system tray no icon is made, and hideEvent then shows no message.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    trayIcon_ = new QSystemTrayIcon(windowIcon(), this);
    trayIcon_->setToolTip(QStringLiteral("Fiscora - Processamento"));
    // Activating the icon restores the window, brings it to the front and gives it focus.
    connect(trayIcon_, &QSystemTrayIcon::activated, this, [this] {
        showNormal();
        raise();
        activateWindow();
    });
    connect(trayIcon_, &QSystemTrayIcon::messageClicked, this, [this] { showNormal(); });
    trayIcon_->show();
}

void JanelaPrincipal::hideEvent(QHideEvent* evento) {
    QMainWindow::hideEvent(evento);
    if (trayIcon_ != nullptr && trayIcon_->isVisible()) {
        // The message stays for 5000 ms and tells the user that the program keeps running after
        // the window hides.
        trayIcon_->showMessage(QStringLiteral("Fiscora"),
                               QStringLiteral("O Fiscora - continuará sendo executado!\n\n"
                                              "Para acessar, clique aqui!"),
                               QSystemTrayIcon::Information, 5000);
    }
}

void JanelaPrincipal::registraFalhaDoCiclo(const std::string& erro) {
    if (!dm_.conexao) return;
    EntradaLog entrada;
    // Each failure becomes its own log entry of type "A", with the step's text after a fixed
    // prefix.
    entrada.tipoLog = "A";
    entrada.mensagem = "Processamento automático interrompido: " + erro;
    gravaLog(*dm_.conexao, prompt_, entrada, dm_.isGerouLog);
}

void JanelaPrincipal::cicloAutomatico() {
    // The timer is single-shot: restarted only when the cycle ends, so
    // cycles never overlap and the interval counts from the end of one.
    QLabel& rotulo = processamento_->cxLabelMsg();
    const QString antes = rotulo.text();
    if (dm_.modos.ProcManifesto) {
        // The manifest cycle holds the folder run itself when Processar is on.
        rotulo.setText(QStringLiteral("Processando manifestação destinatário..."));
        rotulo.repaint();
        const std::optional<ResultadoCiclo> r = processamento_->executaCicloManifesto();
        if (dm_.modos.ProcTarefa) {
            // One cycle, then the program ends; its status says whether every
            // step did its work, for whoever scheduled it.
            codigoTarefa_ = r && r->ok ? 0 : 1;
            // Nobody reads this window: the scheduler keeps stderr.
            if (r) {
                for (const std::string& f : r->falhas)
                    std::cerr << "FiscoraT /TAREFA: " << f << '\n';
            }
            rotulo.setText(antes);
            close();
            // exit hands the status back from the event loop, and the return below skips
            // restarting the timer.
            QCoreApplication::exit(codigoTarefa_);
            return;
        }
    } else if (dm_.config.Processamento.Processar) {
        // A failed step never stops the cycle; nobody may be watching it, so
        // the event log keeps why.
        rotulo.setText(QStringLiteral("Processando contas de e-mail..."));
        rotulo.repaint();
        for (const std::string& f : processamento_->recebeEmailsAutomatico()) {
            registraFalhaDoCiclo(f);
        }
        rotulo.setText(QStringLiteral("Processando diretórios..."));
        rotulo.repaint();
        try {
            processamento_->processaTodasAutomatico();
        } catch (const std::exception& e) {
            registraFalhaDoCiclo(e.what());
        }
        bool filaErp = false;
        try {
            // The ERP integration step runs only when the SNFETNMQLV table exists; a failure while
            // checking is logged and the step is skipped.
            filaErp = dm_.conexao && existeTabela(*dm_.conexao, "SNFETNMQLV");
        } catch (const std::exception& e) {
            registraFalhaDoCiclo(e.what());
        }
        if (filaErp) {
            rotulo.setText(QStringLiteral("Processando integração MDe..."));
            rotulo.repaint();
            for (const std::string& f : processamento_->executaIntegracao()) {
                registraFalhaDoCiclo(f);
            }
        }
    }
    rotulo.setText(antes);
    rotulo.repaint();
    // The timer is restarted only here, at the end of a cycle.
    tmrSNFeT_.start();
}

bool JanelaPrincipal::alternaProcessamento() {
    QLabel& rotulo = processamento_->cxLabelMsg();
    // The timer being active is what marks automatic processing as on; the result says whether it
    // is on after the call.
    if (tmrSNFeT_.isActive()) {
        tmrSNFeT_.stop();
        rotulo.clear();
        return false;
    }
    tmrSNFeT_.start();
    rotulo.setText(QStringLiteral("Processamento automático está ativo!"));
    return true;
}

void JanelaPrincipal::executaParametros() {
    // The settings program's path is FilePath with the name appended directly, so FilePath must
    // already end with a separator.
    const QString programa = qtexto(dm_.FilePath) + QStringLiteral("FiscoraP");
    QProcess processo;
    processo.setProgram(programa);
    processo.setWorkingDirectory(qtexto(dm_.FilePath));
    QEventLoop espera;
    connect(&processo, &QProcess::finished, &espera, &QEventLoop::quit);
    connect(&processo, &QProcess::errorOccurred, &espera, &QEventLoop::quit);
    QTimer limite;
    limite.setSingleShot(true);
    connect(&limite, &QTimer::timeout, &espera, &QEventLoop::quit);
    // The window stays disabled while the local loop waits. The loop ends when the process
    // finishes, when it fails to start or after one hour (3600000 ms), and a process still running
    // then is killed.
    setEnabled(false);
    processo.start();
    // The program gets 10 seconds to start; otherwise the prompt reports why.
    if (processo.waitForStarted(10000)) {
        limite.start(3600000);
        espera.exec();
        if (processo.state() != QProcess::NotRunning) {
            processo.kill();
            processo.waitForFinished(5000);
        }
    } else {
        prompt_.erro("Não foi possível executar " + utf8(programa) + ": " +
                     utf8(processo.errorString()));
    }
    setEnabled(true);
    try {
        // The settings are read again whatever the program did, and everything built from them is
        // then applied again.
        dm_.ConfigIni(false);
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
    }
    processamento_->carregaContas();
    // What the settings paint takes effect now, not at the next start.
    const CoresGrade cores = CoresGrade::daConfiguracao(dm_.config.Opcoes);
    for (const auto& [nome, g] : grades_) g->defineCores(cores);
    aplicaCorLookAndFeel(qtexto(dm_.config.Opcoes.CORLNFGE));
    atualizaComandosSefaz();
    atualizaInformacoes();
}

void JanelaPrincipal::aplicaCorLookAndFeel(const QString& esquema) {
    const EsquemaCores& cores = esquemaCores(esquema);
    // The name stored is the found scheme's own name, which is the one saved and checked.
    esquemaCores_ = QLatin1String(cores.nome);
    faixa_->setStyleSheet(folhaEstiloFaixa(cores));
    for (const auto& e : esquemasCores()) {
        if (QAction* a = comando(QStringLiteral("btnCor") + QLatin1String(e.nome))) {
            // Among the colour commands, only the one matching the scheme in use stays checked.
            a->setChecked(esquemaCores_ == QLatin1String(e.nome));
        }
    }
    statusBar()->update();
}

void JanelaPrincipal::salvaCorLookAndFeel() {
    // The scheme in use is written to the settings only here, when it is saved.
    dm_.config.Opcoes.CORLNFGE = utf8(esquemaCores_);
    try {
        dm_.ConfigIni(true);
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
    }
}

void JanelaPrincipal::closeEvent(QCloseEvent* evento) {
    if (processamento_ != nullptr && processamento_->emExecucao()) {
        // The run holds the connection; it stops at the next file and the
        // window closes then.
        fecharAoTerminar_ = true;
        processamento_->parar();
        evento->ignore();
        return;
    }
    // A backup run from the reminder keeps the window open; the next close
    // finds today's file and asks nothing.
    if (lembraBackup(true)) {
        evento->ignore();
        return;
    }
    // From here the close goes ahead; the timer stops first, so no cycle starts during the steps
    // that use the connection.
    tmrSNFeT_.stop();
    salvaLayouts();
    if (trayIcon_ != nullptr) trayIcon_->hide();
    if (dm_.conexao) purgaLog(*dm_.conexao, dm_.config, hoje());
    if (carregadorListas_ != nullptr) carregadorListas_->para();
    evento->accept();
}

}  // namespace fiscora
