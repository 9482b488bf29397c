#pragma once
// A read-only table model over one store's search. It reads one page of
// rows at a time, following the store's key, only when the view scrolls
// towards the end: a search over a million rows opens as fast as one over a
// hundred. One aggregate gives the row count and the footer sum up front.

#include <QAbstractTableModel>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "consulta_grade.h"
#include "cores_grade.h"
#include "db/conexao.h"
#include "definicoes_grade.h"

namespace fiscora {

class ModeloConsulta final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kTamanhoPagina = 200;

    ModeloConsulta(Conexao& conexao, const DefinicaoGrade& definicao, QObject* pai = nullptr);

    // Runs the search: the totals and the first page. Throws ErroBanco; the
    // model is then empty.
    void abre(ConsultaGrade consulta);
    void fecha();
    // The same search again (after a change to the rows).
    void reabre();
    bool aberto() const { return aberto_; }
    const ConsultaGrade& consulta() const { return consulta_; }

    // Rows that match the search, loaded or not, and the sum of the store's
    // money column over all of them.
    std::int64_t totalLinhas() const { return totalLinhas_; }
    const std::optional<Decimal>& soma() const { return soma_; }

    const DefinicaoGrade& definicao() const { return definicao_; }
    TipoBanco tipoBanco() const { return conexao_.tipo(); }
    // The store's list statement on this engine, without a WHERE clause.
    std::string sqlLista() const;
    // The row's value of a result column (Nulo when the result has none).
    const Valor& valor(int linha, std::string_view campo) const;
    void defineValor(int linha, std::string_view campo, Valor valor);
    // The text a cell shows.
    QString texto(int linha, int coluna) const;

    void defineCores(const CoresGrade& cores) { cores_ = cores; }
    // Runs after each page is read, with the range of rows it added (the
    // CT-e grid fills its notes column there).
    void defineComplemento(std::function<void(ModeloConsulta&, int, int)> complemento) {
        complemento_ = std::move(complemento);
    }
    // Reports a failure while reading further pages (the view asked for them).
    void defineAoFalhar(std::function<void(const std::string&)> aoFalhar) {
        aoFalhar_ = std::move(aoFalhar);
    }
    // The day NR_DIASCONF counts to (tests fix it).
    void defineHoje(std::chrono::year_month_day hoje) { hoje_ = hoje; }

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    bool canFetchMore(const QModelIndex& pai) const override;
    void fetchMore(const QModelIndex& pai) override;

private:
    void lePagina();
    int indiceResultado(std::string_view campo) const;

    Conexao& conexao_;
    const DefinicaoGrade& definicao_;
    ConsultaGrade consulta_;
    bool aberto_ = false;
    bool fim_ = true;
    std::vector<std::string> colunasResultado_;
    std::vector<int> mapa_;  // definition column -> result column, -1 when absent
    std::vector<std::vector<Valor>> linhas_;
    std::int64_t totalLinhas_ = 0;
    std::optional<Decimal> soma_;
    std::optional<CoresGrade> cores_;
    std::function<void(ModeloConsulta&, int, int)> complemento_;
    std::function<void(const std::string&)> aoFalhar_;
    std::optional<std::chrono::year_month_day> hoje_;
};

}  // namespace fiscora
