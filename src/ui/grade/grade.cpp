/*
 * Builds the read-only grid widget: a tree view over a lazily fetching query model, a header whose
 * per-column editors feed conditions into each search, a group-by box, and a footer with the row
 * count and the sum. pesquisa joins the page's filters, the filter row's conditions and the
 * current sort into one ConsultaGrade, then opens the model with it and, when grouped, the groups
 * model too. Typing in a filter cell restarts a single-shot 300 ms timer whose timeout runs the
 * search again, and a caption click sorts and searches again. Neither does anything until pesquisa
 * has run once (pesquisou_). Failures from those searches go to the aoFalhar_ callback instead of
 * being thrown.
 */
#include "grade.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>
#include <unordered_set>

#include "consulta/filtro_coluna.h"
#include "consulta/formatos.h"
#include "ui/comum/texto_qt.h"
#include "ui/grade/cabecalho_filtro.h"
#include "ui/grade/caixa_agrupamento.h"
#include "ui/grade/modelo_grupos.h"
#include "ui/grade/seletor_colunas.h"

namespace fiscora {
namespace {

// Shown as the placeholder of the first column's line edit and as the tooltip of every filter
// editor.
const QString kPromptFiltro = QStringLiteral("Clique aqui para definir um filtro");

// A text as wide as what the column usually holds: a column must show a
// whole CNPJ, a whole access key and most of a name without widening.
QString textoDeMedida(const ColunaGrade& c) {
    // A key column measures 44 digits: with digits 7 px wide that is 308 px, plus the 12 added
    // below, so 320 px.
    if (c.campo == "NR_CHAVE") return QString(44, QLatin1Char('0'));
    if (c.campo == "NR_PROTOCOLO") return QString(15, QLatin1Char('0'));
    if (c.tipo == TipoColunaGrade::Cnpj) return QString(15, QLatin1Char('0'));
    if (c.campo.rfind("NM_", 0) == 0)
        return QStringLiteral("DISTRIBUIDORA DE EXEMPLO COMERCIAL LTDA");
    // For other columns the measure is only the padding, so the caption alone sets the width.
    return {};
}

// Reads a filter editor of either kind as text; any other widget reads as empty text.
QString textoDoEditor(const QWidget* editor) {
    if (const auto* linha = qobject_cast<const QLineEdit*>(editor)) return linha->text();
    if (const auto* lista = qobject_cast<const QComboBox*>(editor)) return lista->currentText();
    return {};
}

}  // namespace

// The widgets created here without a parent are reparented to this grid when the layout at the end
// takes them.
Grade::Grade(Conexao& conexao, const DefinicaoGrade& definicao, QWidget* pai)
    : QWidget(pai),
      modelo_(new ModeloConsulta(conexao, definicao, this)),
      grupos_(new ModeloGrupos(conexao, definicao, this)),
      visao_(new VisaoGrade),
      cabecalho_(new CabecalhoFiltro),
      caixa_(new CaixaAgrupamento(definicao.nome, [this](int c) { return agrupavel(c); })),
      rodape_(new QLabel),
      soma_(new QLabel) {
    visao_->setHeader(cabecalho_);
    visao_->setModel(modelo_);
    visao_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    visao_->setSelectionBehavior(QAbstractItemView::SelectRows);
    visao_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    visao_->setAlternatingRowColors(false);
    visao_->setWordWrap(false);

    // One editor per definition column, in the definition's order, so editor i belongs to logical
    // column i.
    std::vector<QWidget*> editores;
    for (std::size_t i = 0; i < definicao.colunas.size(); ++i) {
        const ColunaGrade& c = definicao.colunas[i];
        QWidget* editor = nullptr;
        if (c.tipo == TipoColunaGrade::Situacao && c.situacoes != nullptr) {
            auto* lista = new QComboBox;
            // The blank first item lets the user clear a status filter, since it reads as empty
            // text.
            lista->addItem(QString());
            for (const auto& [codigo, nome] : *c.situacoes) lista->addItem(qtexto(nome));
            connect(lista, &QComboBox::currentIndexChanged, this, &Grade::filtroMudou);
            editor = lista;
        } else {
            auto* linha = new QLineEdit;
            // Only the first column shows the prompt, so it appears once across the row.
            linha->setPlaceholderText(i == 0 ? kPromptFiltro : QString());
            connect(linha, &QLineEdit::textChanged, this, &Grade::filtroMudou);
            editor = linha;
        }
        editor->setToolTip(kPromptFiltro);
        // condicoesDoFiltro skips disabled editors, so a column that cannot be filtered never adds
        // a condition.
        editor->setEnabled(colunaFiltravel(c));
        // Each editor gets a distinct name made from its column's field, for example
        // "filtro_NR_CHAVE".
        editor->setObjectName(qtexto("filtro_" + c.campo));
        editores.push_back(editor);
    }
    cabecalho_->defineEditores(std::move(editores));
    cabecalho_->setFirstSectionMovable(true);
    // Wide enough for its caption (a clipped caption cannot be read, and the
    // sort arrow takes room beside it) and for what the column holds.
    const QFontMetrics medidasCabecalho = cabecalho_->fontMetrics();
    const QFontMetrics medidasCelulas = visao_->fontMetrics();
    for (std::size_t i = 0; i < definicao.colunas.size(); ++i) {
        const int coluna = static_cast<int>(i);
        const ColunaGrade& c = definicao.colunas[i];
        cabecalho_->setSectionHidden(coluna, c.oculta);
        // Example: a 70 px caption asks for 98, and a CNPJ column of 15 digits at 7 px asks for
        // 117, so the width is 117.
        const int largura = std::max(medidasCabecalho.horizontalAdvance(qtexto(c.titulo)) + 28,
                                     medidasCelulas.horizontalAdvance(textoDeMedida(c)) + 12);
        // Widens only: a section that is already wider keeps its size.
        if (largura > cabecalho_->sectionSize(coluna)) cabecalho_->resizeSection(coluna, largura);
    }
    cabecalho_->setSectionsClickable(true);
    cabecalho_->setSortIndicatorShown(true);
    // -1 sorts by no column, which matches colunaOrdenada_ = -1, so the grid starts in the key's
    // order.
    cabecalho_->setSortIndicator(-1, Qt::AscendingOrder);
    // A click on a caption sorts by its column; a second one reverses.
    connect(cabecalho_, &QHeaderView::sortIndicatorChanged, this,
            [this](int coluna, Qt::SortOrder sentido) {
                // Skips the search when the header reports the sort the grid already holds.
                if (coluna == colunaOrdenada_ && sentido == sentido_) return;
                ordena(coluna, sentido);
            });

    // Grouping: from the header's menu, or a caption dragged into the box.
    cabecalho_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cabecalho_, &QWidget::customContextMenuRequested, this, [this](const QPoint& onde) {
        // Outside any section logicalIndexAt gives -1, and agrupavel(-1) is false, so "Agrupar" is
        // then disabled.
        const auto menu = menuCabecalho(cabecalho_->logicalIndexAt(onde));
        // exec blocks until the menu closes, and the unique_ptr deletes the menu when the lambda
        // returns.
        menu->exec(cabecalho_->mapToGlobal(onde));
    });
    cabecalho_->defineArrasteParaFora([this](int coluna) -> QMimeData* {
        // Null refuses the drag: a caption is not dragged out while the box is hidden, or for a
        // column that cannot be grouped.
        if (caixa_->isHidden() || !agrupavel(coluna)) return nullptr;
        return CaixaAgrupamento::dadosArraste(this->definicao().nome, coluna);
    });
    // Hidden at first; agrupa shows it once the grid is grouped.
    caixa_->hide();
    connect(caixa_, &CaixaAgrupamento::agrupaPor, this, &Grade::agrupa);
    connect(caixa_, &CaixaAgrupamento::desagrupa, this, &Grade::desagrupa);

    // Each change restarts the timer, so aplicaFiltro runs once, 300 ms after the last keystroke.
    espera_.setSingleShot(true);
    espera_.setInterval(300);
    connect(&espera_, &QTimer::timeout, this, &Grade::aplicaFiltro);
    connect(cabecalho_, &QHeaderView::sectionResized, this, &Grade::atualizaRodape);
    // When the model reports its totals, the "counting" text gives way to the count and the sum.
    connect(modelo_, &ModeloConsulta::totaisLidos, this, &Grade::atualizaRodape);

    auto* barraRodape = new QHBoxLayout;
    barraRodape->setContentsMargins(4, 0, 4, 0);
    barraRodape->addWidget(rodape_);
    barraRodape->addStretch();
    barraRodape->addWidget(soma_);
    soma_->setObjectName(QStringLiteral("somaRodape"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(caixa_);
    layout->addWidget(visao_);
    layout->addLayout(barraRodape);
    // With the model not open yet, this shows "0 registro(s)" and no sum.
    atualizaRodape();
}

Grade::~Grade() = default;

void Grade::defineAoFalhar(std::function<void(const std::string&)> aoFalhar) {
    // A copy is kept for reportaFalha before the last one is moved into the groups model.
    aoFalhar_ = aoFalhar;
    modelo_->defineAoFalhar(aoFalhar);
    grupos_->defineAoFalhar(std::move(aoFalhar));
}

void Grade::defineCores(const CoresGrade& cores) {
    modelo_->defineCores(cores);
    grupos_->defineCores(cores);
    // Rows already painted take the new colours without waiting for the next search.
    visao_->viewport()->update();
}

void Grade::reportaFalha(const std::exception& e) {
    // With no callback set, the failure is dropped.
    if (aoFalhar_) aoFalhar_(e.what());
}

QWidget* Grade::editorFiltro(int coluna) const {
    return cabecalho_->editor(coluna);
}

void Grade::mostraFiltro(bool mostrar) {
    cabecalho_->mostraFiltro(mostrar);
    visao_->atualizaGeometrias();
}

bool Grade::filtroVisivel() const {
    return cabecalho_->filtroVisivel();
}

std::vector<CondicaoSQL> Grade::condicoesDoFiltro() const {
    std::vector<CondicaoSQL> condicoes;
    const auto& colunas = definicao().colunas;
    for (std::size_t i = 0; i < colunas.size(); ++i) {
        const QWidget* editor = cabecalho_->editor(static_cast<int>(i));
        // A column with no editor, or with a disabled one, adds nothing.
        if (editor == nullptr || !editor->isEnabled()) continue;
        // Each condition is labelled "fl_" plus its column index (column 3 gives "fl_3"), so no
        // two filter cells share a label.
        auto c = condicaoFiltro(colunas[i], utf8(textoDoEditor(editor)), modelo_->tipoBanco(),
                                "fl_" + std::to_string(i));
        if (c) condicoes.push_back(std::move(*c));
    }
    return condicoes;
}

void Grade::pesquisa(std::vector<CondicaoSQL> filtrosDaPagina) {
    // A pending timeout would only repeat this search, which already reads the filter row.
    espera_.stop();
    // Kept so that ordena, repete and aplicaFiltro run again with the same page filters.
    filtrosDaPagina_ = std::move(filtrosDaPagina);
    const DefinicaoGrade& d = definicao();
    ConsultaGrade consulta;
    consulta.base = modelo_->sqlLista();
    consulta.chave = d.chave;
    consulta.campoChave = d.campoChave;
    consulta.restoDaChave = d.restoDaChave;
    consulta.soma = d.soma;
    // The sort goes by the column's expression, with descending set from sentido_.
    if (colunaOrdenada_ >= 0) {
        const ColunaGrade& c = d.colunas.at(static_cast<std::size_t>(colunaOrdenada_));
        consulta.ordem = OrdemGrade{c.expressao, c.campo, sentido_ == Qt::DescendingOrder};
    }
    // The page's filters come first, then the filter row's.
    consulta.condicoes = filtrosDaPagina_;
    for (auto& c : condicoesDoFiltro()) consulta.condicoes.push_back(std::move(c));
    // Set before opening, so that even after a failed search later typing or sorting searches
    // again.
    pesquisou_ = true;
    try {
        modelo_->abre(std::move(consulta));
        if (agrupada()) abreGrupos();
    } catch (...) {
        // Grouped, the groups are closed, so they do not stay from the previous search; the footer
        // is refreshed and the error goes on to the caller.
        if (agrupada()) grupos_->fecha();
        atualizaRodape();
        throw;
    }
    atualizaRodape();
    if (modelo_->contando() && isVisible()) {
        // The first page on screen now, before the count that the model has
        // queued: left to the event loop, the paint could come after it.
        visao_->viewport()->repaint();
        rodape_->repaint();
    }
    emit pesquisada();
}

bool Grade::ordenavel(int coluna) const {
    const auto& colunas = definicao().colunas;
    if (coluna < 0 || static_cast<std::size_t>(coluna) >= colunas.size()) return false;
    const ColunaGrade& c = colunas[static_cast<std::size_t>(coluna)];
    // A text blob cannot be ordered by on every engine.
    return !c.expressao.empty() && !c.textoLongo;
}

void Grade::ordena(int coluna, Qt::SortOrder sentido) {
    // A column that cannot be sorted keeps the current sort, and the header's indicator is put
    // back to it.
    if (coluna >= 0 && !ordenavel(coluna)) {
        coluna = colunaOrdenada_;
        sentido = sentido_;
    }
    // Key order is always ascending, so ordena(-1) with any direction counts as the same state.
    if (coluna < 0) sentido = Qt::AscendingOrder;
    {
        // Blocked so that setting the indicator does not call ordena again through the header's
        // signal.
        const QSignalBlocker bloqueio(cabecalho_);
        cabecalho_->setSortIndicator(coluna, sentido);
    }
    if (coluna == colunaOrdenada_ && sentido == sentido_) return;
    colunaOrdenada_ = coluna;
    sentido_ = sentido;
    // Before the first search the order is only remembered; the first pesquisa uses it.
    if (!pesquisou_) return;
    try {
        pesquisa(filtrosDaPagina_);
    } catch (const std::exception& e) {
        // Reached from a caption click, so the failure is reported and not thrown.
        reportaFalha(e);
    }
}

void Grade::repete() {
    // Before any search there is nothing to repeat.
    if (pesquisou_) pesquisa(filtrosDaPagina_);
}

void Grade::filtroMudou() {
    // A search per keystroke would queue up behind a fast typist; the
    // search runs once the typing pauses.
    if (pesquisou_) espera_.start();
}

void Grade::aplicaFiltro() {
    try {
        // Run by the timer, so a failure goes to the callback.
        pesquisa(filtrosDaPagina_);
    } catch (const std::exception& e) {
        reportaFalha(e);
    }
}

void Grade::abreSeletorColunas() {
    // Created on first use with this grid as its parent, then reused; sincroniza refreshes it each
    // time it opens.
    if (seletor_ == nullptr) seletor_ = new SeletorColunas(*cabecalho_, this);
    seletor_->sincroniza();
    seletor_->show();
    seletor_->raise();
}

QString Grade::textoSoma() const {
    // Empty when the grid has no sum column or before a search opens the model.
    if (definicao().soma.empty() || !modelo_->aberto()) return {};
    const auto& s = modelo_->soma();
    // With no sum read yet, "0" is formatted; when formatting gives nothing, the fixed "R$ 0,00"
    // is shown.
    return qtexto(formataMoeda(s ? s->texto : "0").value_or("R$ 0,00"));
}

QString Grade::textoRodape() const {
    return soma_->text();
}

QString Grade::textoContagem() const {
    return rodape_->text();
}

void Grade::atualizaRodape() {
    // The sum is cleared as well, so a sum never shows beside a count that is not known yet.
    if (modelo_->aberto() && (modelo_->contando() || modelo_->semContagem())) {
        rodape_->setText(modelo_->contando() ? QStringLiteral("Contando registros...")
                                             : QStringLiteral("Contagem indisponível"));
        soma_->clear();
        return;
    }
    // A closed model shows "0 registro(s)".
    const auto total = modelo_->aberto() ? modelo_->totalLinhas() : 0;
    rodape_->setText(QStringLiteral("%1 registro(s)").arg(total));
    soma_->setText(textoSoma());
}

int Grade::linhaFocada() const {
    // Grouped, the view's rows are not modelo_'s rows, so there is no row to give.
    if (agrupada()) return -1;
    const QModelIndex i = visao_->currentIndex();
    if (!i.isValid()) return -1;
    // A second-level index gives its parent's row.
    return i.parent().isValid() ? i.parent().row() : i.row();
}

std::vector<int> Grade::linhasSelecionadas() const {
    std::vector<int> linhas;
    if (agrupada()) return linhas;
    // By the selection's ranges: every row of a million selected at once is
    // one range, not a million indexes to compare with each other.
    std::unordered_set<int> vistas;
    // Example: rows 5 to 9 selected plus a detail under row 7: the range gives 5 to 9, and the
    // detail's 7 is already in the set, so it is skipped.
    for (const QItemSelectionRange& faixa : visao_->selectionModel()->selection()) {
        if (faixa.parent().isValid()) {
            if (vistas.insert(faixa.parent().row()).second) linhas.push_back(faixa.parent().row());
            continue;
        }
        for (int linha = faixa.top(); linha <= faixa.bottom(); ++linha) {
            if (vistas.insert(linha).second) linhas.push_back(linha);
        }
    }
    return linhas;
}

void Grade::acrescentaMenu(const std::vector<QAction*>& acoes, bool separados) {
    // The separator is added only after existing actions, so the menu never opens with one.
    if (separados && !visao_->actions().isEmpty()) {
        auto* separador = new QAction(visao_);
        separador->setSeparator(true);
        visao_->addAction(separador);
    }
    for (QAction* a : acoes) visao_->addAction(a);
    // A right click on the view then lists its actions.
    visao_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void Grade::focaLinha(int linha) {
    if (agrupada()) return;
    // The row is read first, so its data is there when it becomes current.
    modelo_->leLinhas(linha, linha);
    visao_->setCurrentIndex(modelo_->index(linha, 0));
}

}  // namespace fiscora
