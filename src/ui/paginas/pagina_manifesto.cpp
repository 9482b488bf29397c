/*
 * Builds the recipient-manifest page: filter fields that condicoesManifesto turns into the grid's
 * query, the grid of notes with its context menu, and actions that send the four manifest events,
 * show a note's event history, query SEFAZ for new documents and stop or restart the manifest
 * timer. The ribbon shows the filter widgets through the header's accessors, and pesquisa reads
 * them back into a FiltroManifesto. manifesta and consultaSefaz build an AmbienteIntake and a
 * SessaoSefaz from the data module and run their work inside a window that carries its own stop
 * flag. Both then search again, so the grid shows the new state.
 */
#include "pagina_manifesto.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>

#include "app/ciclo_manifesto.h"
#include "app/trava_manifesto.h"
#include "consulta/definicoes_grade.h"
#include "consulta/eventos_manifesto.h"
#include "consulta/filtros_pesquisa.h"
#include "core/progresso.h"
#include "manifesto/manifestacao_destinatario.h"
#include "manifesto/nsu_empresa.h"
#include "sefaz/sessao_sefaz.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/grade/cores_grade.h"
#include "ui/grade/grade.h"
#include "ui/grade/selecao_grade.h"
#include "ui/janelas_sefaz/janela_envio_eventos.h"
#include "ui/janelas_sefaz/janela_historico_eventos.h"
#include "ui/janelas_sefaz/janela_instabilidade_sefaz.h"
#include "ui/janelas_sefaz/janela_lotes_distribuicao.h"
#include "ui/janelas_sefaz/janela_opcoes_distribuicao.h"
#include "ui/paginas/pagina_registros.h"

namespace fiscora {
namespace {

const QString kTodos = QStringLiteral("<todos> | <todos>");
// Shown alone when no certificate exists; it has no " | ", so destinoAtual also gives an empty
// CNPJ for it.
const QString kSemCertificado = QStringLiteral("Nenhum certificado digital configurado!");

// A named line edit that accepts only digits, or digits and letters. The validator is parented to
// the field, so it is destroyed along with it.
QLineEdit* campoDigitos(const QString& nome, bool letras = false) {
    auto* campo = new QLineEdit;
    campo->setObjectName(nome);
    // Letters too where an alphanumeric CNPJ may be typed.
    campo->setValidator(new QRegularExpressionValidator(
        QRegularExpression(letras ? QStringLiteral("[0-9A-Za-z]*") : QStringLiteral("[0-9]*")),
        campo));
    return campo;
}

// The interactive query files its downloads quietly: its message says what
// came in, and the event log holds what failed.
class JournalSilencioso final : public Journal {
public:
    void adiciona(std::string_view, CorJornal, bool) override {}
    void limpa() override {}
};

// A colour key label: with a colour, the label paints its background through the palette's Window
// role; without one, it stays a plain caption.
QLabel* legenda(const QString& texto, const std::optional<QColor>& cor) {
    auto* l = new QLabel(texto);
    l->setMargin(4);
    if (cor) {
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, *cor);
        l->setPalette(p);
    }
    return l;
}

}  // namespace

// Codes 1 to 4 are the manifest events, in the order of manifestacoes_ and btnManifesta; any other
// code gives the events-check title.
QString tituloManifestacao(int codigo) {
    switch (codigo) {
        case 1:
            return QStringLiteral("Confirmação da operação");
        case 2:
            return QStringLiteral("Desconhecimento da operação");
        case 3:
            return QStringLiteral("Operação não realizada");
        case 4:
            return QStringLiteral("Ciência da emissão");
        default:
            return QStringLiteral("Verificação de eventos");
    }
}

// grade_ dereferences dm.conexao, so the data module must hold a connection when the page is
// built.
PaginaManifesto::PaginaManifesto(ModuloDados& dm, PromptJanela& prompt, Progress& progresso,
                                 QWidget* pai)
    : QWidget(pai),
      dm_(dm),
      prompt_(prompt),
      progresso_(progresso),
      grade_(new Grade(*dm.conexao, gradeManifesto())),
      destinatario_(new QComboBox),
      dtInicial_(novoCampoData(QStringLiteral("edtDtInicialMN"))),
      dtFinal_(novoCampoData(QStringLiteral("edtDtFinalMN"))),
      manifesto_(new QComboBox),
      situacaoNFe_(new QComboBox),
      chave_(campoDigitos(QStringLiteral("edtChaveNFe"))),
      numeroInicial_(campoDigitos(QStringLiteral("edtNumeroInicialMN"))),
      numeroFinal_(campoDigitos(QStringLiteral("edtNumeroFinalMN"))),
      serie_(new QLineEdit),
      cnpjEmitente_(campoDigitos(QStringLiteral("edtCnpjEmitMN"), true)),
      pesquisar_(new QAction(QStringLiteral("Pesquisar"), this)),
      redefinir_(new QAction(QStringLiteral("Redefinir"), this)),
      pesquisarSefaz_(new QAction(QStringLiteral("Pesquisar NF-e (SEFAZ)"), this)),
      manifestacoes_{},
      consultarEventos_(new QAction(QStringLiteral("Consultar eventos"), this)),
      pararProcessamento_(new QAction(QStringLiteral("Parar processamento"), this)) {
    setObjectName(QStringLiteral("paginaManifesto"));
    grade_->setObjectName(QStringLiteral("cxgrdSNFeTNM"));
    grade_->defineAoFalhar([this](const std::string& erro) { prompt_.erro(erro); });
    destinatario_->setObjectName(QStringLiteral("edtDestinatarioMN"));
    destinatario_->setMinimumContentsLength(30);
    manifesto_->setObjectName(QStringLiteral("cbSituacaoManifesto"));
    // The empty first item of each combo means no filter. pesquisa passes the combo index, so item
    // order is the filter's code: for the manifest, 0 is any, 1 is none, 2 is confirmation, and so
    // on.
    manifesto_->addItems(
        {QString(), QStringLiteral("Sem manifestação"), QStringLiteral("Confirmação da operação"),
         QStringLiteral("Desconhecimento da operação"), QStringLiteral("Operação não realizada"),
         QStringLiteral("Ciência da emissão")});
    situacaoNFe_->setObjectName(QStringLiteral("cbSituacaoNFeMN"));
    situacaoNFe_->addItems({QString(), QStringLiteral("Autorizado"), QStringLiteral("Denegado"),
                            QStringLiteral("Cancelada")});
    serie_->setObjectName(QStringLiteral("edtSerieMN"));

    pesquisar_->setObjectName(QStringLiteral("btnPesqManifesto"));
    redefinir_->setObjectName(QStringLiteral("btnRedefineManifesto"));
    pesquisarSefaz_->setObjectName(QStringLiteral("btnPesquisarNFeSefaz"));
    consultarEventos_->setObjectName(QStringLiteral("btnConsEvento"));
    pararProcessamento_->setObjectName(QStringLiteral("btnPararProcessamento"));
    connect(pesquisar_, &QAction::triggered, this, &PaginaManifesto::pesquisa);
    connect(redefinir_, &QAction::triggered, this, &PaginaManifesto::redefine);
    connect(pesquisarSefaz_, &QAction::triggered, this, &PaginaManifesto::consultaSefaz);
    connect(consultarEventos_, &QAction::triggered, this, &PaginaManifesto::mostraEventos);
    connect(pararProcessamento_, &QAction::triggered, this, &PaginaManifesto::alterna);
    const char* const nomes[] = {"btnConfOperacao", "btnDesconhecimento", "btnOpNaoRealizada",
                                 "btnCiencia"};
    // Makes the four manifest actions, each passing its own code to manifesta;
    // manifestacoes_[codigo - 1] holds code codigo, so index 3 is Ciência.
    for (int codigo = 1; codigo <= 4; ++codigo) {
        QAction* a = new QAction(tituloManifestacao(codigo), this);
        a->setObjectName(QLatin1String(nomes[codigo - 1]));
        connect(a, &QAction::triggered, this, [this, codigo] { manifesta(codigo); });
        manifestacoes_[codigo - 1] = a;
    }
    // The manifest task alone has a timer to stop.
    pararProcessamento_->setVisible(dm_.modos.ProcManifesto);
    // The menu, like the button row below, lists Ciência (index 3) first, then codes 1 to 3.
    grade_->acrescentaMenu({manifestacoes_[3], manifestacoes_[0], manifestacoes_[1],
                            manifestacoes_[2], consultarEventos_, pesquisarSefaz_});

    // The key labels take the grid's configured colours, so they match the coloured rows.
    const CoresGrade cores = CoresGrade::daConfiguracao(dm_.config.Opcoes);
    legendaNaoVerificada_ = legenda(QStringLiteral("Não verificada"), cores.naoVerificada);
    legendaCancelada_ = legenda(QStringLiteral("Cancelada/Denegada"), cores.cancelada);
    auto* botoes = new QHBoxLayout;
    for (QAction* a : {pesquisarSefaz_, manifestacoes_[3], manifestacoes_[0], manifestacoes_[1],
                       manifestacoes_[2], consultarEventos_, pararProcessamento_}) {
        auto* b = new QToolButton;
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    botoes->addWidget(legendaNaoVerificada_);
    botoes->addWidget(legendaCancelada_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(botoes);
    layout->addWidget(grade_, 1);
    carregaDestinatarios();
}

// Codes outside 1 to 4 are clamped: 0 gives the confirmation action and 9 gives Ciência.
QAction& PaginaManifesto::btnManifesta(int codigo) {
    return *manifestacoes_[std::clamp(codigo, 1, 4) - 1];
}

void PaginaManifesto::carregaDestinatarios() {
    destinatario_->clear();
    const auto& certificados = dm_.certificados.certificados();
    if (certificados.empty()) {
        destinatario_->addItem(kSemCertificado);
    } else {
        destinatario_->addItem(kTodos);
        for (const TCerts& c : certificados) {
            destinatario_->addItem(qtexto(c.Razao) + QStringLiteral(" | ") + qtexto(c.CNPJ));
        }
    }
    destinatario_->setCurrentIndex(0);
}

// Takes the text after the last " | ", so a company name containing " | " still yields its CNPJ:
// "A | B | 123" gives "123". An empty result means every company.
std::string PaginaManifesto::destinoAtual() const {
    const QString linha = destinatario_->currentText();
    const auto i = linha.lastIndexOf(QStringLiteral(" | "));
    if (i < 0) return {};
    const QString cnpj = linha.mid(i + 3).trimmed();
    if (cnpj == QLatin1String("<todos>")) return {};
    return utf8(cnpj);
}

// Builds the filter from the fields, hides the recipient columns when a single company is chosen,
// and runs the grid's query. Any exception hides the progress display and becomes an error prompt.
void PaginaManifesto::pesquisa() {
    progresso_.exibe(0, "Carregando registros...");
    try {
        FiltroManifesto f;
        f.cnpjDestinatario = destinoAtual();
        f.inicio = dataHoraDe(dtInicial_->date());
        f.fim = dataHoraDe(dtFinal_->date());
        f.situacaoNFe = situacaoNFe_->currentIndex();
        f.manifesto = manifesto_->currentIndex();
        f.serie = utf8(serie_->text().trimmed());
        f.numeroInicial = utf8(numeroInicial_->text());
        f.numeroFinal = utf8(numeroFinal_->text());
        f.cnpjEmitente = utf8(cnpjEmitente_->text().trimmed());
        f.chave = utf8(chave_->text().trimmed());
        // The recipient's columns say something only over every company.
        const bool todos = f.cnpjDestinatario.empty();
        for (const char* campo : {"NR_CNPJD", "NM_ENTIDADE"}) {
            grade_->visao().setColumnHidden(gradeManifesto().indice(campo), !todos);
        }
        grade_->pesquisa(condicoesManifesto(f));
    } catch (const std::exception& e) {
        progresso_.oculta();
        prompt_.erro(e.what());
        return;
    }
    progresso_.oculta();
}

// Resets the dates to today and clears the text filters, but keeps the recipient and both combos,
// then searches.
void PaginaManifesto::redefine() {
    dtInicial_->setDate(QDate::currentDate());
    dtFinal_->setDate(QDate::currentDate());
    for (QLineEdit* campo : {chave_, serie_, numeroInicial_, numeroFinal_, cnpjEmitente_}) {
        campo->clear();
    }
    pesquisa();
}

// Requires a focused row and a configured SEFAZ link. It then sends event codigo for every
// selected note whose ID_NOTA reads as an integer; other rows are skipped.
void PaginaManifesto::manifesta(int codigo) {
    if (!grade_->valorFocado("ID_NOTA")) {
        prompt_.erro(kNenhumSelecionado);
        return;
    }
    if (!dm_.sefaz) {
        prompt_.erro(
            "Consulta ao SEFAZ não configurada: cadastre uma empresa própria nos "
            "parâmetros.");
        return;
    }
    std::vector<std::int64_t> ids;
    for (const Valor& v : grade_->valoresSelecionados("ID_NOTA")) {
        if (const auto id = inteiroDoValor(v)) ids.push_back(*id);
    }
    // The window is given the number of ids actually collected.
    JanelaEnvioEventos janela(tituloManifestacao(codigo), static_cast<int>(ids.size()), window());
    AmbienteIntake ambiente{*dm_.conexao, dm_.config, dm_.modos, prompt_, dm_.isGerouLog};
    SessaoSefaz sessao(*dm_.sefaz, dm_.config.WebServices, dm_.certificados);
    ContextoManifestacao contexto{ambiente, sessao};
    contexto.janela = &janela;
    // The window's stop flag goes to the operation, so its stop button can interrupt the sending.
    contexto.parar = &janela.parar();
    bool enviado = false;
    try {
        // The questions (justification, notes already confirmed) come
        // before the window shows.
        janela.show();
        manifestaLinhas(contexto, ids, codigo, true);
        enviado = true;
    } catch (const std::exception& e) {
        janela.hide();
        prompt_.erro(e.what());
    }
    janela.status("Fim");
    janela.hide();
    if (enviado) {
        janela.encerra();
        prompt_.executa(janela);
    }
    // The grid is searched again whether or not the send succeeded, and aoManifestar, when set,
    // runs afterwards.
    pesquisa();
    if (aoManifestar) aoManifestar();
}

// Shows the event history of the focused note and refuses when more than one row is selected.
void PaginaManifesto::mostraEventos() {
    const auto id = grade_->valorFocado("ID_NOTA");
    if (!id) {
        prompt_.erro(kNenhumSelecionado);
        return;
    }
    if (grade_->linhasSelecionadas().size() > 1) {
        prompt_.erro("Selecione somente um registro para visualizar os eventos");
        return;
    }
    try {
        // An id that does not read as an integer is looked up as 0.
        const auto nota = notaManifestoPorId(*dm_.conexao, inteiroDoValor(*id).value_or(0));
        if (!nota) return;  // deleted since the search
        JanelaHistoricoEventos janela(*nota, window());
        prompt_.executa(janela);
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
    }
}

// The checks run in order: recipient, installation lock, SEFAZ configuration, the certificate for
// that CNPJ, then the options dialog seeded with the stored NSU cursor. trava lives until the
// method returns, so the lock covers the whole query.
void PaginaManifesto::consultaSefaz() {
    const std::string cnpj = destinoAtual();
    if (cnpj.empty()) {
        prompt_.erro("Selecione o destinatário para efetuar a pesquisa");
        return;
    }
    // One query per installation at a time; the manifest task already holds
    // the lock for its whole life and queries under it.
    const auto trava = travaParaComando(dm_.pastaPrograma(), "FiscoraT (Manifesto)", prompt_);
    if (!trava) return;
    if (!dm_.sefaz) {
        prompt_.erro(
            "Consulta ao SEFAZ não configurada: cadastre uma empresa própria nos "
            "parâmetros.");
        return;
    }
    // The CNPJ's certificate is selected first; a failed selection, or one that leaves an empty
    // applied certificate, stops here.
    if (!dm_.certificados.selecionaCertificado(cnpj) || dm_.certificados.aplicado().vazio()) {
        prompt_.erro("Nenhum certificado digital configurado para " + cnpj + ".");
        return;
    }
    std::optional<OpcoesDestinadas> opcoes;
    try {
        const CursorNSU cursor = leCursorNSU(dm_.pastaPrograma(), cnpj, &dm_.arquivoConfig());
        // The dialog starts from the company's last stored NSU; the flag says whether the
        // configured environment equals 1.
        JanelaOpcoesDistribuicao dialogo(cursor.nsu, dm_.config.SEFAZ.Ambiente == 1, window());
        if (prompt_.executa(dialogo) != QDialog::Accepted) return;
        opcoes = dialogo.opcoes();
    } catch (const std::exception& e) {
        prompt_.erro(e.what());
        return;
    }
    if (!opcoes) return;

    JanelaLotesDistribuicao lotes(window());
    lotes.show();
    std::vector<std::string> falhas;
    bool mais = false;
    try {
        AmbienteIntake ambiente{*dm_.conexao, dm_.config, dm_.modos, prompt_, dm_.isGerouLog};
        SessaoSefaz sessao(*dm_.sefaz, dm_.config.WebServices, dm_.certificados);
        JournalSilencioso journal;
        ContextoCiclo contexto{ambiente,
                               sessao,
                               dm_.certificados,
                               dm_.consultaSefaz(),
                               dm_.pastaPrograma(),
                               &dm_.arquivoConfig(),
                               journal,
                               lotes.parar()};
        contexto.lotes = &lotes;
        // Runs the query batches for this CNPJ and reports the failures and whether the run
        // stopped while SEFAZ still held documents.
        const ResultadoDistribuicaoEmpresa r = distribuicaoEmpresa(contexto, cnpj, *opcoes);
        // A query the one-hour rule held back was already explained.
        if (!r.consulta.adiada) falhas = r.falhas;
        // The warning about more documents shows only when the run was interrupted and SEFAZ
        // reported more.
        mais = r.consulta.interrompida && r.consulta.maisDocumentos;
    } catch (const std::exception& e) {
        // An exception becomes one failure line and is shown in the instability window like the
        // others.
        falhas.emplace_back(e.what());
    }
    lotes.encerra(mais);
    if (mais)
        prompt_.informacao(
            "Atenção! Existem mais documentos a serem processados no site do "
            "SEFAZ");
    if (!falhas.empty()) {
        QString texto;
        // Joins the failures one per line; trimmed() drops the final newline.
        for (const std::string& f : falhas) texto += qtexto(f) + QLatin1Char('\n');
        JanelaInstabilidadeSefaz instabilidade(dm_.pastaPrograma(), texto.trimmed(), window());
        prompt_.executa(instabilidade);
    }
    // The batch window is hidden and then run modally, so the user sees its final state before the
    // grid is searched again.
    lotes.hide();
    prompt_.executa(lotes);
    pesquisa();
}

// alternaProcessamento, when set, toggles the timer and returns whether it now runs; the caption
// then offers the opposite action. Without it the button does nothing.
void PaginaManifesto::alterna() {
    if (!alternaProcessamento) return;
    pararProcessamento_->setText(alternaProcessamento() ? QStringLiteral("Parar processamento")
                                                        : QStringLiteral("Reinicar processamento"));
}

}  // namespace fiscora
