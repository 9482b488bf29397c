#include "modelo_consulta.h"

#include <QBrush>
#include <QFont>
#include <algorithm>

#include "celulas_grade.h"
#include "core/datas.h"
#include "db/monta_sql.h"
#include "texto_qt.h"

namespace fiscora {
namespace {

// Rows of the second level point at their row by its number plus one; the
// rows of the first level carry zero.
constexpr quintptr kPrimeiroNivel = 0;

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
    return MontaSQL(definicao_.lista, false, conexao_.tipo());
}

std::chrono::year_month_day ModeloConsulta::diaDeHoje() const {
    return hoje_ ? *hoje_ : hoje();
}

void ModeloConsulta::fecha() {
    beginResetModel();
    aberto_ = false;
    linhas_ = PaginasConsulta(linhas_.consulta());
    linhas_.encerra();
    detalhes_.clear();
    totalLinhas_ = 0;
    soma_.reset();
    endResetModel();
}

void ModeloConsulta::abre(ConsultaGrade consulta) {
    fecha();
    PaginasConsulta linhas(std::move(consulta));
    const Resultado totais =
        conexao_.consulta(linhas.consulta().sqlTotais(), linhas.consulta().parametros());
    if (!totais.linhas.empty()) {
        const auto& linha = totais.linhas.front();
        totalLinhas_ = contagemDe(linha.at(totais.coluna("QT_LINHAS")));
        if (!linhas.consulta().soma.empty()) {
            soma_ = decimalDaSoma(linha.at(totais.coluna("VR_SOMA")));
        }
    }
    linhas_ = std::move(linhas);
    aberto_ = true;
    lePagina();
}

void ModeloConsulta::reabre() {
    if (!aberto_) return;
    ConsultaGrade c = linhas_.consulta();
    abre(std::move(c));
}

void ModeloConsulta::lePagina() {
    if (linhas_.fim()) return;
    Resultado pagina = linhas_.proxima(conexao_);
    if (pagina.linhas.empty()) {
        linhas_.acrescenta(std::move(pagina));
        return;
    }
    const int primeira = linhas_.linhas();
    const int ultima = primeira + static_cast<int>(pagina.linhas.size()) - 1;
    beginInsertRows({}, primeira, ultima);
    linhas_.acrescenta(std::move(pagina));
    detalhes_.resize(static_cast<std::size_t>(linhas_.linhas()));
    endInsertRows();
    if (complemento_) complemento_(*this, primeira, ultima);
}

const Valor& ModeloConsulta::valor(int linha, std::string_view campo) const {
    return linhas_.valor(linha, campo);
}

void ModeloConsulta::defineValor(int linha, std::string_view campo, Valor novo) {
    if (!linhas_.defineValor(linha, campo, std::move(novo))) return;
    const int coluna = definicao_.indice(campo);
    if (coluna >= 0) emit dataChanged(index(linha, coluna), index(linha, coluna));
}

QString ModeloConsulta::texto(int linha, int coluna) const {
    return textoCelula(definicao_.colunas.at(static_cast<std::size_t>(coluna)), linhas_, linha,
                       diaDeHoje());
}

void ModeloConsulta::defineDetalhe(DetalheGrade detalhe) {
    beginResetModel();
    detalhe_ = std::move(detalhe);
    for (auto& d : detalhes_) d = {};
    endResetModel();
}

void ModeloConsulta::leDetalhes(int primeira, int ultima) {
    primeira = std::max(primeira, 0);
    ultima = std::min(ultima, linhas_.linhas() - 1);
    if (!detalhe_ || primeira > ultima) return;
    std::vector<LinhasDetalhe> lidas;
    try {
        lidas = detalhe_->le(*this, primeira, ultima);
    } catch (const std::exception& e) {
        lidas.clear();
        if (aoFalhar_) aoFalhar_(e.what());
    }
    lidas.resize(static_cast<std::size_t>(ultima - primeira + 1));
    for (int linha = primeira; linha <= ultima; ++linha) {
        Detalhe& d = detalhes_[static_cast<std::size_t>(linha)];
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
    if (linha < 0 || coluna < 0 || coluna >= columnCount() || linha >= rowCount(pai)) return {};
    if (!pai.isValid()) return createIndex(linha, coluna, kPrimeiroNivel);
    return createIndex(linha, coluna, static_cast<quintptr>(pai.row()) + 1);
}

QModelIndex ModeloConsulta::parent(const QModelIndex& indice) const {
    if (!indice.isValid() || primeiroNivel(indice)) return {};
    return createIndex(static_cast<int>(indice.internalId() - 1), 0, kPrimeiroNivel);
}

int ModeloConsulta::rowCount(const QModelIndex& pai) const {
    if (!pai.isValid()) return linhas_.linhas();
    if (!temNivelAbaixo(pai) || static_cast<std::size_t>(pai.row()) >= detalhes_.size()) return 0;
    const auto& linhas = detalhes_[static_cast<std::size_t>(pai.row())].linhas;
    return linhas.empty() ? 0 : static_cast<int>(linhas.size()) + 1;
}

int ModeloConsulta::columnCount(const QModelIndex&) const {
    return static_cast<int>(definicao_.colunas.size());
}

bool ModeloConsulta::hasChildren(const QModelIndex& pai) const {
    if (!pai.isValid()) return linhas_.linhas() > 0;
    if (!detalhe_ || !temNivelAbaixo(pai)) return false;
    const Detalhe& d = detalhes_.at(static_cast<std::size_t>(pai.row()));
    return !d.lido || !d.linhas.empty();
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
    const auto& linhas = detalhes_.at(indice.internalId() - 1).linhas;
    const auto coluna = static_cast<std::size_t>(indice.column());
    if (!detalhe_ || coluna >= detalhe_->colunas.size()) return {};
    const bool titulos = indice.row() == 0;
    switch (papel) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            if (titulos) return qtexto(detalhe_->colunas[coluna].titulo);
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
    if (!aberto_) return false;
    if (!pai.isValid()) return !linhas_.fim();
    if (!detalhe_ || !temNivelAbaixo(pai)) return false;
    return !detalhes_.at(static_cast<std::size_t>(pai.row())).lido;
}

bool ModeloConsulta::canFetchMore(const QModelIndex& pai) const {
    return !leituraRetida() && temMais(pai);
}

void ModeloConsulta::fetchMore(const QModelIndex& pai) {
    leMais(pai);
}

void ModeloConsulta::leMais(const QModelIndex& pai) {
    if (temNivelAbaixo(pai)) {
        leDetalhes(pai.row(), pai.row());
        return;
    }
    if (pai.isValid()) return;
    try {
        lePagina();
    } catch (const std::exception& e) {
        linhas_.encerra();  // the view would otherwise ask again at once
        if (aoFalhar_) aoFalhar_(e.what());
    }
}

}  // namespace fiscora
