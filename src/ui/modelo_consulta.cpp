/*
 * ModeloConsulta's search and paging. abre closes the model, then runs the totals query for the
 * row count and optional sum, then reads the first page. Each later page is read when the view
 * calls fetchMore and canFetchMore allows it. Every page query receives the key values of the last
 * loaded row. Result column names are upper-cased on a search's first page and looked up by name,
 * which valor, defineValor and texto share. Cells are formatted by column type, and the complement
 * callback can fill extra columns of each new page.
 */
#include "modelo_consulta.h"

#include <QBrush>
#include <algorithm>
#include <cctype>

#include "core/datas.h"
#include "db/monta_sql.h"
#include "formatos.h"
#include "intake/exclusao_nota.h"
#include "texto_qt.h"

namespace fiscora {
namespace {

// valor returns this by reference for a missing row or column, so it has static storage.
const Valor kNulo = Nulo{};

// Result column names are compared upper-cased, so "id_nota" matches a field written "ID_NOTA".
std::string maiusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Only a DataHora value gives a date; text or null gives nullopt.
std::optional<DataHora> dataDe(const Valor& v) {
    if (const auto* d = std::get_if<DataHora>(&v)) return *d;
    return std::nullopt;
}

// Integers are narrowed to int, and decimals are parsed by stoi, which reads a leading integer.
// "12.50" gives 12, while "abc" or an out-of-range text gives semValor.
int inteiroDe(const Valor& v, int semValor) {
    if (const auto* n = std::get_if<std::int64_t>(&v)) return static_cast<int>(*n);
    if (const auto* d = std::get_if<Decimal>(&v)) {
        try {
            return std::stoi(d->texto);
        } catch (...) {
            return semValor;
        }
    }
    return semValor;
}

}  // namespace

ModeloConsulta::ModeloConsulta(Conexao& conexao, const DefinicaoGrade& definicao, QObject* pai)
    : QAbstractTableModel(pai), conexao_(conexao), definicao_(definicao) {}

std::string ModeloConsulta::sqlLista() const {
    return MontaSQL(definicao_.lista, false, conexao_.tipo());
}

// Leaves the model closed and at its end, so canFetchMore stays false until abre gets through.
void ModeloConsulta::fecha() {
    beginResetModel();
    aberto_ = false;
    fim_ = true;
    linhas_.clear();
    totalLinhas_ = 0;
    soma_.reset();
    endResetModel();
}

void ModeloConsulta::abre(ConsultaGrade consulta) {
    // Closed first, so if the totals query throws the model stays empty and closed.
    fecha();
    consulta_ = std::move(consulta);
    const Resultado totais = conexao_.consulta(consulta_.sqlTotais(), consulta_.parametros());
    if (!totais.linhas.empty()) {
        const auto& linha = totais.linhas.front();
        totalLinhas_ = inteiroDe(linha.at(totais.coluna("QT_LINHAS")), 0);
        // The sum is read only when the search names a money column. VR_SOMA can come back as an
        // integer, turned into text, or as anything else, which shows as "0", for example a SUM
        // over no rows.
        if (!consulta_.soma.empty()) {
            const Valor& s = linha.at(totais.coluna("VR_SOMA"));
            if (const auto* d = std::get_if<Decimal>(&s)) {
                soma_ = *d;
            } else if (const auto* n = std::get_if<std::int64_t>(&s)) {
                soma_ = Decimal{std::to_string(*n)};
            } else {
                soma_ = Decimal{"0"};
            }
        }
    }
    aberto_ = true;
    fim_ = false;
    lePagina();
}

// Only on an open model. Totals and the first page are read again, so rows past the first page are
// dropped until the view scrolls to them.
void ModeloConsulta::reabre() {
    if (!aberto_) return;
    ConsultaGrade c = consulta_;
    abre(std::move(c));
}

// A linear, exact-match search that returns -1 when absent. Names are upper-case, so callers pass
// upper-case fields.
int ModeloConsulta::indiceResultado(std::string_view campo) const {
    for (std::size_t i = 0; i < colunasResultado_.size(); ++i) {
        if (colunasResultado_[i] == campo) return static_cast<int>(i);
    }
    return -1;
}

void ModeloConsulta::lePagina() {
    if (fim_) return;
    // The last row's key, every part of it; none before the first page.
    std::vector<Valor> ultima;
    if (!linhas_.empty()) {
        // Key columns in order are campoChave, then restoDaChave. If any of them is missing from
        // the result, the key is dropped and the page is asked as a first page.
        std::vector<int> colunas = {indiceResultado(consulta_.campoChave)};
        for (const auto& p : consulta_.restoDaChave) colunas.push_back(indiceResultado(p.campo));
        for (const int c : colunas) {
            if (c < 0) {
                ultima.clear();
                break;
            }
            ultima.push_back(linhas_.back()[static_cast<std::size_t>(c)]);
        }
    }
    const Resultado r = conexao_.consulta(consulta_.sqlPagina(conexao_.tipo(), !ultima.empty()),
                                          consulta_.parametrosPagina(ultima, kTamanhoPagina));
    // Column names and the definition map are rebuilt only on a search's first page, when linhas_
    // is empty after fecha.
    if (colunasResultado_.empty() || linhas_.empty()) {
        colunasResultado_.clear();
        for (const auto& c : r.colunas) colunasResultado_.push_back(maiusculas(c));
        mapa_.clear();
        for (const auto& c : definicao_.colunas) mapa_.push_back(indiceResultado(c.campo));
    }
    // A short page marks the end: with 200 per page, a read of 150 rows ends it. An exact multiple
    // of 200 needs one more read, which comes back empty.
    if (r.linhas.size() < static_cast<std::size_t>(kTamanhoPagina)) fim_ = true;
    if (r.linhas.empty()) return;

    // With 200 rows loaded and 80 new, rows 200 to 279 are inserted.
    const int primeira = static_cast<int>(linhas_.size());
    const int ultimaNova = primeira + static_cast<int>(r.linhas.size()) - 1;
    beginInsertRows({}, primeira, ultimaNova);
    linhas_.insert(linhas_.end(), r.linhas.begin(), r.linhas.end());
    endInsertRows();
    // Called after endInsertRows, so the complement can use defineValor on the new rows and views
    // get dataChanged for them.
    if (complemento_) complemento_(*this, primeira, ultimaNova);
}

const Valor& ModeloConsulta::valor(int linha, std::string_view campo) const {
    const int i = indiceResultado(campo);
    if (i < 0 || linha < 0 || static_cast<std::size_t>(linha) >= linhas_.size()) return kNulo;
    return linhas_[static_cast<std::size_t>(linha)][static_cast<std::size_t>(i)];
}

// An unknown field or row is ignored. dataChanged is emitted only when the field is also a column
// of the definition, whose index can differ from the result index.
void ModeloConsulta::defineValor(int linha, std::string_view campo, Valor novo) {
    const int i = indiceResultado(campo);
    if (i < 0 || linha < 0 || static_cast<std::size_t>(linha) >= linhas_.size()) return;
    linhas_[static_cast<std::size_t>(linha)][static_cast<std::size_t>(i)] = std::move(novo);
    const int coluna = definicao_.indice(campo);
    if (coluna >= 0) emit dataChanged(index(linha, coluna), index(linha, coluna));
}

QString ModeloConsulta::texto(int linha, int coluna) const {
    const ColunaGrade& c = definicao_.colunas.at(static_cast<std::size_t>(coluna));
    // Derived from ST_MANIFESTO2 (-1 when missing), DT_CIENCIA, DT_EMISSAO and ST_NFE (0 when
    // missing), counted to the fixed day if one is set. The cell is empty when diasParaConfirmar
    // gives no value.
    if (c.tipo == TipoColunaGrade::DiasConfirmacao) {
        const auto dias = diasParaConfirmar(
            inteiroDe(valor(linha, "ST_MANIFESTO2"), -1), dataDe(valor(linha, "DT_CIENCIA")),
            dataDe(valor(linha, "DT_EMISSAO")), inteiroDe(valor(linha, "ST_NFE"), 0),
            hoje_ ? *hoje_ : hoje());
        return dias ? QString::number(*dias) : QString();
    }
    const Valor& v = valor(linha, c.campo);
    if (std::holds_alternative<Nulo>(v)) return {};
    switch (c.tipo) {
        case TipoColunaGrade::Cnpj:
            return qtexto(cnpjVisivel(textoSimples(v)));
        case TipoColunaGrade::Moeda:
            // Money falls back to the raw text when formataMoeda gives no value.
            return qtexto(formataMoeda(textoSimples(v)).value_or(textoSimples(v)));
        case TipoColunaGrade::Data:
            // A date or hour column whose value is not a DataHora falls through to the raw text
            // after the switch.
            if (const auto d = dataDe(v)) return qtexto(formataDataGrade(*d));
            break;
        case TipoColunaGrade::Hora:
            if (const auto d = dataDe(v)) return qtexto(formataHoraGrade(*d));
            break;
        case TipoColunaGrade::Situacao:
            if (c.situacoes != nullptr) return qtexto(textoSituacao(*c.situacoes, textoSimples(v)));
            break;
        default:
            break;
    }
    return qtexto(textoSimples(v));
}

int ModeloConsulta::rowCount(const QModelIndex& pai) const {
    // A flat table: a valid parent has no rows or columns.
    return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int ModeloConsulta::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(definicao_.colunas.size());
}

QVariant ModeloConsulta::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid()) return {};
    const int linha = indice.row();
    const ColunaGrade& c = definicao_.colunas.at(static_cast<std::size_t>(indice.column()));
    switch (papel) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return texto(linha, indice.column());
        case Qt::TextAlignmentRole:
            if (c.tipo == TipoColunaGrade::Moeda || c.tipo == TipoColunaGrade::Inteiro ||
                c.tipo == TipoColunaGrade::DiasConfirmacao) {
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            }
            return {};
        case Qt::BackgroundRole: {
            // A colour comes only when colours were set and the definition names a situation
            // field; FG_EXP also goes into the choice.
            if (!cores_ || definicao_.campoSituacao.empty()) return {};
            const auto cor = cores_->fundo(textoSimples(valor(linha, definicao_.campoSituacao)),
                                           textoSimples(valor(linha, "FG_EXP")));
            if (cor) return QBrush(*cor);
            return {};
        }
        default:
            return {};
    }
}

QVariant ModeloConsulta::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole || secao < 0 ||
        secao >= columnCount()) {
        // Vertical headers, other roles and out-of-range sections go to the base class.
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    }
    return qtexto(definicao_.colunas[static_cast<std::size_t>(secao)].titulo);
}

Qt::ItemFlags ModeloConsulta::flags(const QModelIndex& indice) const {
    if (!indice.isValid()) return Qt::NoItemFlags;
    // Selectable but never editable.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool ModeloConsulta::canFetchMore(const QModelIndex& pai) const {
    // Only for the root, and false before abre, after fecha, or once a short page or a failure has
    // set fim_.
    return !pai.isValid() && aberto_ && !fim_;
}

void ModeloConsulta::fetchMore(const QModelIndex& pai) {
    if (pai.isValid()) return;
    try {
        lePagina();
    } catch (const std::exception& e) {
        fim_ = true;  // the view would otherwise ask again at once
        // Without a callback, the failure shows only as the grid no longer growing.
        if (aoFalhar_) aoFalhar_(e.what());
    }
}

}  // namespace fiscora
