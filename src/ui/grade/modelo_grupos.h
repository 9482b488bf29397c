#pragma once
// A grouped grid's model: one row per distinct value of the grouping column
// over the search's rows, with its row count and, when the grid sums a
// money column, its "Total"; under each group its rows, read a page at a
// time with the group's value as one more bound condition, from the first
// time the group is expanded. The groups come from one GROUP BY aggregate
// over the same conditions as the search.

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "consulta/consulta_grade.h"
#include "consulta/definicoes_grade.h"
#include "consulta/paginas_consulta.h"
#include "db/conexao.h"
#include "ui/grade/cores_grade.h"
#include "ui/grade/modelo_sob_demanda.h"

namespace fiscora {

class ModeloGrupos final : public ModeloSobDemanda {
    Q_OBJECT
public:
    ModeloGrupos(Conexao& conexao, const DefinicaoGrade& definicao, QObject* pai = nullptr);

    // Groups the search's rows by the grid's column `coluna` (which must be
    // groupable). Throws ErroBanco; the model is then empty.
    void abre(const ConsultaGrade& consulta, int coluna);
    void fecha();
    int coluna() const { return coluna_; }

    int grupos() const { return static_cast<int>(grupos_.size()); }
    const Valor& valorGrupo(int grupo) const;
    std::int64_t quantidade(int grupo) const;
    // The group's sum of the money column; none when the grid has none.
    const std::optional<Decimal>& soma(int grupo) const;
    // The group's row: "<column>: <value> (<n> registro(s), Total: R$ ...)".
    QString textoGrupo(int grupo) const;
    // A value of a row under a group.
    const Valor& valor(const QModelIndex& linha, std::string_view campo) const;

    void defineCores(const std::optional<CoresGrade>& cores) { cores_ = cores; }
    void defineAoFalhar(std::function<void(const std::string&)> aoFalhar) {
        aoFalhar_ = std::move(aoFalhar);
    }
    void defineHoje(std::chrono::year_month_day hoje) { hoje_ = hoje; }

    QModelIndex index(int linha, int coluna, const QModelIndex& pai = {}) const override;
    QModelIndex parent(const QModelIndex& indice) const override;
    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    bool hasChildren(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    // The tree reads a group's first page when it expands the group; the
    // view reads the next ones as their rows come into view.
    bool canFetchMore(const QModelIndex& pai) const override;
    void fetchMore(const QModelIndex& pai) override;
    bool temMais(const QModelIndex& pai) const override;
    void leMais(const QModelIndex& pai) override;

private:
    struct Grupo {
        Valor valor;
        std::int64_t quantidade = 0;
        std::optional<Decimal> soma;
        std::optional<PaginasConsulta> linhas;  // from the first expansion
    };

    const ColunaGrade& colunaAgrupada() const;
    const Grupo* grupoDe(const QModelIndex& linha) const;

    Conexao& conexao_;
    const DefinicaoGrade& definicao_;
    ConsultaGrade consulta_;
    int coluna_ = -1;
    std::vector<Grupo> grupos_;
    std::optional<CoresGrade> cores_;
    std::function<void(const std::string&)> aoFalhar_;
    std::optional<std::chrono::year_month_day> hoje_;
};

}  // namespace fiscora
