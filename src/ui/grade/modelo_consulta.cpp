/*
 * Implements a read-only two-level Qt item model over one search. The first-level rows are counted
 * after the first page and then read in pages as the view needs them. The rows under each row are
 * loaded once through the DetalheGrade reader. abre clears through fecha, reads and publishes one
 * page, and runs the complement over the ranges read. It then either sums at once or queues
 * leTotais, which resizes the model and emits totaisLidos. Internal ids encode the level (zero, or
 * the parent row plus one). falhou_ and complementoFalhou_ stop further reads or complements until
 * fecha clears them, and pesquisa_ lets a queued count see that its search was replaced.
 */
#include "modelo_consulta.h"

#include <QBrush>
#include <QFont>
#include <algorithm>

#include "core/datas.h"
#include "db/monta_sql.h"
#include "ui/comum/texto_qt.h"
#include "ui/grade/celulas_grade.h"

namespace fiscora {
namespace {

// Rows of the second level point at their row by its number plus one; the
// rows of the first level carry zero.
constexpr quintptr kPrimeiroNivel = 0;

// An invalid index, the root, is never first level, so callers may pass the root unchecked.
bool primeiroNivel(const QModelIndex& i) {
    return i.isValid() && i.internalId() == kPrimeiroNivel;
}

// Rows hang under the first column of their row only.
bool temNivelAbaixo(const QModelIndex& i) {
    return primeiroNivel(i) && i.column() == 0;
}

}  // namespace

ModeloConsulta::ModeloConsulta(Conexao& conexao, const DefinicaoGrade& definicao, QObject* pai)
    : ModeloSobDemanda(pai), conexao_(conexao), definicao_(definicao) {}

std::string ModeloConsulta::sqlLista() const {
    return montaSql(definicao_.lista, false, conexao_.tipo());
}

std::chrono::year_month_day ModeloConsulta::diaDeHoje() const {
    return hoje_ ? *hoje_ : hoje();
}

void ModeloConsulta::fecha() {
    beginResetModel();
    // Bumping the search number makes a count still queued by an earlier abre return without
    // touching the new state.
    ++pesquisa_;
    aberto_ = false;
    falhou_ = false;
    complementoFalhou_ = false;
    contando_ = false;
    semContagem_ = false;
    // Keeps the search, so consulta() still answers, but with zero rows; reabre does nothing after
    // this because aberto_ is false.
    linhas_ = LinhasConsulta(linhas_.consulta(), 0);
    detalhes_.clear();
    totalLinhas_ = 0;
    soma_.reset();
    endResetModel();
}

void ModeloConsulta::abre(ConsultaGrade consulta) {
    // Clearing first means a throw from the page read below leaves the model empty, as the header
    // promises.
    fecha();
    // One page first, as if the search held exactly that many rows.
    LinhasConsulta linhas(std::move(consulta), kTamanhoPagina);
    const auto lidas = linhas.le(conexao_, 0, kTamanhoPagina - 1);
    // With a page of, say, 100 rows, 37 rows read make the total exactly 37. A full 100 leaves the
    // total at one page until the count arrives.
    const bool umaPagina = linhas.lidas() < kTamanhoPagina;
    if (umaPagina) linhas.defineTotal(linhas.lidas());
    beginResetModel();
    linhas_ = std::move(linhas);
    totalLinhas_ = linhas_.total();
    aberto_ = true;
    contando_ = true;
    endResetModel();
    for (const auto& [primeira, ultima] : lidas) {
        // Ranges are clamped to the total: a range 0..99 over a 37-row search complements only
        // rows 0..36.
        const int ate = std::min(ultima, linhas_.total() - 1);
        if (primeira <= ate) complementa(primeira, ate);
    }
    if (umaPagina) {
        try {
            leTotais();
        } catch (...) {
            // A failed sum of a one-page search leaves the model empty before the error goes on to
            // the caller.
            fecha();
            throw;
        }
        return;
    }
    // The count waits for the event loop; the grid paints the page before
    // returning to it (Grade::pesquisa).
    QMetaObject::invokeMethod(
        this,
        [this, pesquisa = pesquisa_] {
            // A count queued for a replaced or closed search is dropped; fecha and abre both bump
            // pesquisa_.
            if (pesquisa != pesquisa_ || !contando_) return;
            try {
                leTotais();
            } catch (const std::exception& e) {
                // The rows read stay; the footer says the count is unknown.
                contando_ = false;
                semContagem_ = true;
                falhou_ = true;
                if (aoFalhar_) aoFalhar_(e.what());
                emit totaisLidos();
            }
        },
        Qt::QueuedConnection);
}

// Expects one row holding QT_LINHAS and, when the search sums, VR_SOMA. An empty result counts as
// zero and shrinks the model to no rows.
void ModeloConsulta::leTotais() {
    std::int64_t total = 0;
    std::optional<Decimal> soma;
    const ConsultaGrade& consulta = linhas_.consulta();
    const Resultado totais = conexao_.consulta(consulta.sqlTotais(), consulta.parametros());
    if (!totais.linhas.empty()) {
        const auto& linha = totais.linhas.front();
        total = contagemDe(linha.at(totais.coluna("QT_LINHAS")));
        if (!consulta.soma.empty()) soma = decimalDaSoma(linha.at(totais.coluna("VR_SOMA")));
    }
    const int antes = linhas_.total();
    // The model's int row count comes from linhasDaContagem, while totalLinhas_ keeps the 64-bit
    // count as read.
    const int depois = LinhasConsulta::linhasDaContagem(total);
    // A full first page of 100 rows and a count of 250 insert rows 100..249. A count of 90 removes
    // rows 90..99.
    if (depois > antes) {
        beginInsertRows({}, antes, depois - 1);
        linhas_.defineTotal(depois);
        endInsertRows();
    } else if (depois < antes) {
        // Rows left the store between the page and the count.
        beginRemoveRows({}, depois, antes - 1);
        linhas_.defineTotal(depois);
        endRemoveRows();
    }
    totalLinhas_ = total;
    soma_ = std::move(soma);
    contando_ = false;
    emit totaisLidos();
}

void ModeloConsulta::reabre() {
    if (!aberto_) return;
    // The search is copied first because abre replaces linhas_, which owns it.
    ConsultaGrade c = linhas_.consulta();
    abre(std::move(c));
}

void ModeloConsulta::leLinhas(int primeira, int ultima) {
    if (!aberto_ || falhou_) return;
    try {
        anuncia(linhas_.le(conexao_, primeira, ultima));
    } catch (const std::exception& e) {
        // The view would ask again at its next layout.
        falhou_ = true;
        // Repaints the requested cells that exist, clamped to the row count, so the view shows the
        // failed range again. No row is added or read.
        const int ate = std::min(ultima, rowCount() - 1);
        if (primeira <= ate) emit dataChanged(index(primeira, 0), index(ate, columnCount() - 1));
        if (aoFalhar_) aoFalhar_(e.what());
    }
}

// Each range is announced before its complement runs, so the complement sees and can change rows
// already in the store.
void ModeloConsulta::anuncia(const std::vector<std::pair<int, int>>& lidas) {
    for (const auto& [primeira, ultima] : lidas) {
        emit dataChanged(index(primeira, 0), index(ultima, columnCount() - 1));
        complementa(primeira, ultima);
    }
}

void ModeloConsulta::complementa(int primeira, int ultima) {
    if (!complemento_ || complementoFalhou_) return;
    try {
        complemento_(*this, primeira, ultima);
    } catch (const std::exception& e) {
        // Told once: every page read after it would fail the same way.
        complementoFalhou_ = true;
        if (aoFalhar_) aoFalhar_(e.what());
    }
}

const Valor& ModeloConsulta::valor(int linha, std::string_view campo) const {
    return linhas_.valor(linha, campo);
}

void ModeloConsulta::defineValor(int linha, std::string_view campo, Valor novo) {
    // Nothing is announced when the store rejects the value. indice gives a negative column for a
    // field the grid does not show, so no cell repaints then.
    if (!linhas_.defineValor(linha, campo, std::move(novo))) return;
    const int coluna = definicao_.indice(campo);
    if (coluna >= 0) emit dataChanged(index(linha, coluna), index(linha, coluna));
}

QString ModeloConsulta::texto(int linha, int coluna) const {
    return textoCelula(definicao_.colunas.at(static_cast<std::size_t>(coluna)), linhas_, linha,
                       diaDeHoje());
}

// A reset, because the rows under every row belonged to the old reader and their number may
// change.
void ModeloConsulta::defineDetalhe(DetalheGrade detalhe) {
    beginResetModel();
    detalhe_ = std::move(detalhe);
    detalhes_.clear();
    endResetModel();
}

void ModeloConsulta::leDetalhes(int primeira, int ultima) {
    // The range is clamped to the existing rows; an empty or inverted range, or no second level,
    // reads nothing.
    primeira = std::max(primeira, 0);
    ultima = std::min(ultima, rowCount() - 1);
    if (!detalhe_ || primeira > ultima) return;
    // Rows under a row are found by its identifier.
    leLinhas(primeira, ultima);
    std::vector<LinhasDetalhe> lidas;
    try {
        lidas = detalhe_->le(*this, primeira, ultima);
    } catch (const std::exception& e) {
        lidas.clear();
        if (aoFalhar_) aoFalhar_(e.what());
    }
    // After a failure the list is empty and is padded here. Every read row then counts as looked
    // up with nothing under it, and is never asked again.
    lidas.resize(static_cast<std::size_t>(ultima - primeira + 1));
    for (int linha = primeira; linha <= ultima; ++linha) {
        // A row whose page could not be read has nothing to look up yet.
        if (!linhas_.lida(linha)) continue;
        // The entry is created on first use; rows whose page is unread get none yet, so they still
        // show an expander.
        Detalhe& d = detalhes_[linha];
        if (d.lido) continue;
        LinhasDetalhe& novas = lidas[static_cast<std::size_t>(linha - primeira)];
        if (novas.empty()) {
            d.lido = true;
            continue;
        }
        // One more row for the captions.
        beginInsertRows(index(linha, 0), 0, static_cast<int>(novas.size()));
        d.lido = true;
        d.linhas = std::move(novas);
        endInsertRows();
    }
}

QModelIndex ModeloConsulta::index(int linha, int coluna, const QModelIndex& pai) const {
    // Bounds come from rowCount of the parent, so an index below a row exists only once its detail
    // rows are held.
    if (linha < 0 || coluna < 0 || coluna >= columnCount() || linha >= rowCount(pai)) return {};
    if (!pai.isValid()) return createIndex(linha, coluna, kPrimeiroNivel);
    // A row under first-level row 4 carries id 5; parent() subtracts one to find row 4 again.
    return createIndex(linha, coluna, static_cast<quintptr>(pai.row()) + 1);
}

QModelIndex ModeloConsulta::parent(const QModelIndex& indice) const {
    if (!indice.isValid() || primeiroNivel(indice)) return {};
    return createIndex(static_cast<int>(indice.internalId() - 1), 0, kPrimeiroNivel);
}

int ModeloConsulta::rowCount(const QModelIndex& pai) const {
    if (!pai.isValid()) return linhas_.total();
    if (!temNivelAbaixo(pai)) return 0;
    const auto d = detalhes_.find(pai.row());
    if (d == detalhes_.end() || d->second.linhas.empty()) return 0;
    // One extra row for the captions; dadoDetalhe reads detail row i-1 for view row i.
    return static_cast<int>(d->second.linhas.size()) + 1;
}

int ModeloConsulta::columnCount(const QModelIndex&) const {
    return static_cast<int>(definicao_.colunas.size());
}

bool ModeloConsulta::hasChildren(const QModelIndex& pai) const {
    if (!pai.isValid()) return linhas_.total() > 0;
    if (!detalhe_ || !temNivelAbaixo(pai)) return false;
    const auto d = detalhes_.find(pai.row());
    // A row not yet looked up claims children, so the view draws an expander. A row looked up with
    // nothing under it claims none.
    return d == detalhes_.end() || !d->second.lido || !d->second.linhas.empty();
}

QVariant ModeloConsulta::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid()) return {};
    if (!primeiroNivel(indice)) return dadoDetalhe(indice, papel);
    const int linha = indice.row();
    const ColunaGrade& c = definicao_.colunas.at(static_cast<std::size_t>(indice.column()));
    switch (papel) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return texto(linha, indice.column());
        case Qt::TextAlignmentRole:
            return alinhamentoCelula(c);
        case Qt::BackgroundRole:
            return fundoDaLinha(cores_, definicao_, linhas_, linha);
        default:
            return {};
    }
}

QVariant ModeloConsulta::dadoDetalhe(const QModelIndex& indice, int papel) const {
    // The entry exists here: index only makes second-level indexes while rowCount finds rows in
    // it.
    const auto& linhas = detalhes_.at(static_cast<int>(indice.internalId() - 1)).linhas;
    const auto coluna = static_cast<std::size_t>(indice.column());
    // The grid may have more columns than the second level; the extra columns stay empty.
    if (!detalhe_ || coluna >= detalhe_->colunas.size()) return {};
    const bool titulos = indice.row() == 0;
    switch (papel) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            if (titulos) return qtexto(detalhe_->colunas[coluna].titulo);
            // Detail values come as QVariant by column position, shifted by one row for the
            // captions.
            return linhas.at(static_cast<std::size_t>(indice.row() - 1)).value(indice.column());
        case Qt::TextAlignmentRole:
            return titulos ? QVariant() : alinhamentoCelula(detalhe_->colunas[coluna]);
        case Qt::FontRole:
            if (titulos) {
                QFont negrito;
                negrito.setBold(true);
                return negrito;
            }
            return {};
        case Qt::BackgroundRole:
            return titulos ? QVariant(QBrush(QColor(0xe4, 0xe8, 0xee))) : QVariant();
        default:
            return {};
    }
}

QVariant ModeloConsulta::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole || secao < 0 ||
        secao >= columnCount()) {
        // Vertical headers, other roles and sections out of range fall back to the base class.
        return QAbstractItemModel::headerData(secao, orientacao, papel);
    }
    return qtexto(definicao_.colunas[static_cast<std::size_t>(secao)].titulo);
}

Qt::ItemFlags ModeloConsulta::flags(const QModelIndex& indice) const {
    if (!indice.isValid()) return Qt::NoItemFlags;
    // The captions of the second level are not a row to act on.
    if (!primeiroNivel(indice) && indice.row() == 0) return Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool ModeloConsulta::temMais(const QModelIndex& pai) const {
    // The first level has all its rows from the start (read by leLinhas).
    if (!aberto_ || !detalhe_ || !temNivelAbaixo(pai)) return false;
    const auto d = detalhes_.find(pai.row());
    // Reading is due until the row's entry is marked read, whether it found rows or not.
    return d == detalhes_.end() || !d->second.lido;
}

bool ModeloConsulta::canFetchMore(const QModelIndex& pai) const {
    // While VisaoGrade holds reads back during a layout, the tree's own requests are refused; it
    // asks through leMais itself.
    return !leituraRetida() && temMais(pai);
}

void ModeloConsulta::fetchMore(const QModelIndex& pai) {
    leMais(pai);
}

void ModeloConsulta::leMais(const QModelIndex& pai) {
    // Only the first column of a first-level row has rows under it; other indexes are ignored.
    if (temNivelAbaixo(pai)) leDetalhes(pai.row(), pai.row());
}

}  // namespace fiscora
