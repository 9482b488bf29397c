/*
 * Implements a grouped Qt item model. The first level holds one row per value returned by a GROUP
 * BY over the search. Under each group are that group's rows, read page by page. abre clears, runs
 * sqlGrupos and builds each Grupo with its value, count and optional sum, then inserts them all at
 * once. Internal ids encode the level (zero for a group, the group row plus one beneath). A
 * group's PaginasConsulta is created on its first leMais and grows one page per call. A failed
 * read ends it with encerra, so the view stops asking.
 */
#include "modelo_grupos.h"

#include <QFont>

#include "consulta/formatos.h"
#include "core/datas.h"
#include "ui/comum/texto_qt.h"
#include "ui/grade/celulas_grade.h"

namespace fiscora {
namespace {

// Rows under a group point at it by its number plus one; groups carry zero.
constexpr quintptr kGrupo = 0;

bool ehGrupo(const QModelIndex& i) {
    return i.isValid() && i.internalId() == kGrupo;
}

// A group's rows hang under its first column only.
bool temLinhasAbaixo(const QModelIndex& i) {
    return ehGrupo(i) && i.column() == 0;
}

// Returned by reference for rows outside any read group, so it must outlive every call.
const Valor kNulo = Nulo{};

}  // namespace

ModeloGrupos::ModeloGrupos(Conexao& conexao, const DefinicaoGrade& definicao, QObject* pai)
    : ModeloSobDemanda(pai), conexao_(conexao), definicao_(definicao) {}

// Only the groups go; coluna_ and consulta_ stay until the next abre.
void ModeloGrupos::fecha() {
    beginResetModel();
    grupos_.clear();
    endResetModel();
}

void ModeloGrupos::abre(const ConsultaGrade& consulta, int coluna) {
    // Clearing first leaves the model empty when the GROUP BY throws.
    fecha();
    coluna_ = coluna;
    consulta_ = consulta;
    const std::string& expressao = colunaAgrupada().expressao;
    const Resultado r =
        conexao_.consulta(consulta_.sqlGrupos(expressao, conexao_.tipo()), consulta_.parametros());
    const auto valor = r.coluna("VL_GRUPO");
    const auto quantidade = r.coluna("QT_LINHAS");
    std::vector<Grupo> grupos;
    grupos.reserve(r.linhas.size());
    for (const auto& l : r.linhas) {
        Grupo g;
        g.valor = l.at(valor);
        g.quantidade = contagemDe(l.at(quantidade));
        // VR_SOMA is looked up only when the search sums a column.
        if (!consulta_.soma.empty()) g.soma = decimalDaSoma(l.at(r.coluna("VR_SOMA")));
        grupos.push_back(std::move(g));
    }
    // No groups means no insert; the model stays as fecha left it.
    if (grupos.empty()) return;
    beginInsertRows({}, 0, static_cast<int>(grupos.size()) - 1);
    grupos_ = std::move(grupos);
    endInsertRows();
}

const ColunaGrade& ModeloGrupos::colunaAgrupada() const {
    return definicao_.colunas.at(static_cast<std::size_t>(coluna_));
}

const Valor& ModeloGrupos::valorGrupo(int grupo) const {
    return grupos_.at(static_cast<std::size_t>(grupo)).valor;
}

std::int64_t ModeloGrupos::quantidade(int grupo) const {
    return grupos_.at(static_cast<std::size_t>(grupo)).quantidade;
}

const std::optional<Decimal>& ModeloGrupos::soma(int grupo) const {
    return grupos_.at(static_cast<std::size_t>(grupo)).soma;
}

QString ModeloGrupos::textoGrupo(int grupo) const {
    const Grupo& g = grupos_.at(static_cast<std::size_t>(grupo));
    QString valor = textoValor(colunaAgrupada(), g.valor);
    // An empty value shows as "<vazio>". A group UF=SP with 12 rows reads "UF: SP (12
    // registro(s))", plus ", Total: R$ ..." when summed.
    if (valor.isEmpty()) valor = QStringLiteral("<vazio>");
    QString contas = QStringLiteral("%1 registro(s)").arg(g.quantidade);
    if (g.soma) {
        contas +=
            QStringLiteral(", Total: ") + qtexto(formataMoeda(g.soma->texto).value_or("R$ 0,00"));
    }
    return QStringLiteral("%1: %2 (%3)").arg(qtexto(colunaAgrupada().titulo), valor, contas);
}

const ModeloGrupos::Grupo* ModeloGrupos::grupoDe(const QModelIndex& linha) const {
    if (!linha.isValid() || ehGrupo(linha)) return nullptr;
    // Decodes the id back to the group's position; an id past the groups yields null rather than a
    // throw.
    const auto i = static_cast<std::size_t>(linha.internalId() - 1);
    return i < grupos_.size() ? &grupos_[i] : nullptr;
}

const Valor& ModeloGrupos::valor(const QModelIndex& linha, std::string_view campo) const {
    const Grupo* g = grupoDe(linha);
    if (g == nullptr || !g->linhas) return kNulo;
    return g->linhas->valor(linha.row(), campo);
}

QModelIndex ModeloGrupos::index(int linha, int coluna, const QModelIndex& pai) const {
    if (linha < 0 || coluna < 0 || coluna >= columnCount() || linha >= rowCount(pai)) return {};
    if (!pai.isValid()) return createIndex(linha, coluna, kGrupo);
    return createIndex(linha, coluna, static_cast<quintptr>(pai.row()) + 1);
}

QModelIndex ModeloGrupos::parent(const QModelIndex& indice) const {
    if (!indice.isValid() || ehGrupo(indice)) return {};
    return createIndex(static_cast<int>(indice.internalId() - 1), 0, kGrupo);
}

int ModeloGrupos::rowCount(const QModelIndex& pai) const {
    if (!pai.isValid()) return grupos();
    if (!temLinhasAbaixo(pai)) return 0;
    const Grupo& g = grupos_.at(static_cast<std::size_t>(pai.row()));
    // A group's row count is the rows read so far, not its quantidade, and it grows with each
    // page.
    return g.linhas ? g.linhas->linhas() : 0;
}

int ModeloGrupos::columnCount(const QModelIndex&) const {
    return static_cast<int>(definicao_.colunas.size());
}

bool ModeloGrupos::hasChildren(const QModelIndex& pai) const {
    if (!pai.isValid()) return !grupos_.empty();
    // Uses the aggregate's count, so an expander shows before any row is read; empty groups have
    // none.
    return temLinhasAbaixo(pai) && grupos_.at(static_cast<std::size_t>(pai.row())).quantidade > 0;
}

QVariant ModeloGrupos::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid()) return {};
    if (ehGrupo(indice)) {
        // A group's text lives in the first column only; other cells stay blank.
        if (indice.column() != 0) return {};
        if (papel == Qt::DisplayRole || papel == Qt::ToolTipRole) return textoGrupo(indice.row());
        if (papel == Qt::FontRole) {
            QFont negrito;
            negrito.setBold(true);
            return negrito;
        }
        return {};
    }
    const Grupo* g = grupoDe(indice);
    if (g == nullptr || !g->linhas) return {};
    const ColunaGrade& c = definicao_.colunas.at(static_cast<std::size_t>(indice.column()));
    switch (papel) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            // Cells show the fixed day when set, as tests do; otherwise the current day.
            return textoCelula(c, *g->linhas, indice.row(), hoje_ ? *hoje_ : hoje());
        case Qt::TextAlignmentRole:
            return alinhamentoCelula(c);
        case Qt::BackgroundRole:
            return fundoDaLinha(cores_, definicao_, *g->linhas, indice.row());
        default:
            return {};
    }
}

QVariant ModeloGrupos::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole || secao < 0 ||
        secao >= columnCount()) {
        return QAbstractItemModel::headerData(secao, orientacao, papel);
    }
    return qtexto(definicao_.colunas[static_cast<std::size_t>(secao)].titulo);
}

Qt::ItemFlags ModeloGrupos::flags(const QModelIndex& indice) const {
    if (!indice.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool ModeloGrupos::canFetchMore(const QModelIndex& pai) const {
    // True only until the group's pager exists: the tree reads the first page on expansion, and
    // later pages go through temMais and leMais.
    return !leituraRetida() && temLinhasAbaixo(pai) &&
           !grupos_.at(static_cast<std::size_t>(pai.row())).linhas;
}

void ModeloGrupos::fetchMore(const QModelIndex& pai) {
    // Checked again because the view may call this without asking canFetchMore first.
    if (canFetchMore(pai)) leMais(pai);
}

bool ModeloGrupos::temMais(const QModelIndex& pai) const {
    if (!temLinhasAbaixo(pai)) return false;
    const Grupo& g = grupos_.at(static_cast<std::size_t>(pai.row()));
    // A group not yet opened, or whose pager has not reached its end, still has rows to read.
    return !g.linhas || !g.linhas->fim();
}

void ModeloGrupos::leMais(const QModelIndex& pai) {
    if (!temLinhasAbaixo(pai)) return;
    Grupo& g = grupos_.at(static_cast<std::size_t>(pai.row()));
    // The pager is built once, with the group's value added as a bound condition to the search.
    if (!g.linhas) g.linhas.emplace(consulta_.doGrupo(colunaAgrupada().expressao, g.valor));
    if (g.linhas->fim()) return;
    try {
        Resultado pagina = g.linhas->proxima(conexao_);
        // An empty page adds no rows, so it is stored without announcing an insert.
        if (pagina.linhas.empty()) {
            g.linhas->acrescenta(std::move(pagina));
            return;
        }
        // New rows follow those held: with 50 held and a page of 50, rows 50..99 are inserted.
        const int primeira = g.linhas->linhas();
        beginInsertRows(pai, primeira, primeira + static_cast<int>(pagina.linhas.size()) - 1);
        g.linhas->acrescenta(std::move(pagina));
        endInsertRows();
    } catch (const std::exception& e) {
        g.linhas->encerra();  // the view would otherwise ask again at once
        if (aoFalhar_) aoFalhar_(e.what());
    }
}

}  // namespace fiscora
