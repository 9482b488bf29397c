#pragma once
// A read-only model over one store's search. The first page is read and
// shown first; when it comes back full, one aggregate then gives the row
// count and the footer sum, right after the page is on screen (a month of
// notes is counted in about the time its first page takes), and the model
// grows to that many rows: the view's scrollbar and Ctrl+End reach the real
// last row. A shorter first page is the whole search, summed at once. Rows
// are read a page at a time only when they come into view (LinhasConsulta
// says how): a search over a million rows opens as fast as one over a
// hundred. A row not read yet shows empty cells until its page arrives.
//
// A grid with a second level (DetalheGrade) has rows under each row, read
// the first time the row is expanded; the first of them names the level's
// columns, as the view has one header for both levels.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "consulta/consulta_grade.h"
#include "consulta/definicoes_grade.h"
#include "consulta/linhas_consulta.h"
#include "db/conexao.h"
#include "ui/grade/cores_grade.h"
#include "ui/grade/detalhe_grade.h"
#include "ui/grade/modelo_sob_demanda.h"

namespace fiscora {

class ModeloConsulta final : public ModeloSobDemanda {
    Q_OBJECT
public:
    static constexpr int kTamanhoPagina = LinhasConsulta::kTamanhoPagina;

    ModeloConsulta(Conexao& conexao, const DefinicaoGrade& definicao, QObject* pai = nullptr);

    // Runs the search: the first page and, for a search of one page, its
    // totals. Throws ErroBanco; the model is then empty. A longer search is
    // counted when the event loop next runs (totaisLidos() then).
    void abre(ConsultaGrade consulta);
    // The count of a long search has not come back yet.
    bool contando() const { return contando_; }
    // Its count failed (reported): the rows read so far are all it has.
    bool semContagem() const { return semContagem_; }
    void fecha();
    // The same search again (after a change to the rows).
    void reabre();
    bool aberto() const { return aberto_; }
    const ConsultaGrade& consulta() const { return linhas_.consulta(); }

    // Rows that match the search, read or not, and the sum of the store's
    // money column over all of them.
    std::int64_t totalLinhas() const { return totalLinhas_; }
    const std::optional<Decimal>& soma() const { return soma_; }
    // Rows read so far.
    int linhasLidas() const { return linhas_.lidas(); }
    bool linhaLida(int linha) const { return linhas_.lida(linha); }
    // Reads the rows from `primeira` to `ultima` not read yet: those that
    // come into view, and those a command acts on. A failure is reported,
    // and nothing more is read until the search runs again.
    void leLinhas(int primeira, int ultima) override;

    const DefinicaoGrade& definicao() const { return definicao_; }
    TipoBanco tipoBanco() const { return conexao_.tipo(); }
    // The store's list statement on this engine, without a WHERE clause.
    std::string sqlLista() const;
    // The row's value of a result column (Nulo when the result has none, or
    // the row was not read).
    const Valor& valor(int linha, std::string_view campo) const;
    void defineValor(int linha, std::string_view campo, Valor valor);
    // The text a cell shows.
    QString texto(int linha, int coluna) const;

    void defineCores(const CoresGrade& cores) { cores_ = cores; }
    const std::optional<CoresGrade>& cores() const { return cores_; }
    // Runs after each page is read, with the range of rows it added (the
    // CT-e grid fills its notes column there). Its failure is reported like
    // a read's, once a search; the rows stay without what it adds.
    void defineComplemento(std::function<void(ModeloConsulta&, int, int)> complemento) {
        complemento_ = std::move(complemento);
    }
    // Reports a failure while reading further pages (the view asked for them).
    void defineAoFalhar(std::function<void(const std::string&)> aoFalhar) {
        aoFalhar_ = std::move(aoFalhar);
    }
    // The day NR_DIASCONF counts to (tests fix it).
    void defineHoje(std::chrono::year_month_day hoje) { hoje_ = hoje; }
    std::chrono::year_month_day diaDeHoje() const;

    void defineDetalhe(DetalheGrade detalhe);
    bool temDetalhe() const { return detalhe_.has_value(); }
    // Reads, in one go, the rows under every row from `primeira` to
    // `ultima` not read yet (the rows themselves first). A failure is
    // reported and leaves them empty.
    void leDetalhes(int primeira, int ultima);
    void leSob(int primeira, int ultima) override { leDetalhes(primeira, ultima); }

    QModelIndex index(int linha, int coluna, const QModelIndex& pai = {}) const override;
signals:
    // The count and sum of the search are known (or their reading failed,
    // which was reported).
    void totaisLidos();

public:
    QModelIndex parent(const QModelIndex& indice) const override;
    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    bool hasChildren(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    bool canFetchMore(const QModelIndex& pai) const override;
    void fetchMore(const QModelIndex& pai) override;
    bool temMais(const QModelIndex& pai) const override;
    void leMais(const QModelIndex& pai) override;

private:
    struct Detalhe {
        bool lido = false;
        LinhasDetalhe linhas;
    };

    void anuncia(const std::vector<std::pair<int, int>>& lidas);
    void complementa(int primeira, int ultima);
    // The count and sum; throws ErroBanco.
    void leTotais();
    QVariant dadoDetalhe(const QModelIndex& indice, int papel) const;

    Conexao& conexao_;
    const DefinicaoGrade& definicao_;
    LinhasConsulta linhas_;
    bool aberto_ = false;
    bool falhou_ = false;             // a read failed: no more until the search runs again
    bool complementoFalhou_ = false;  // likewise for the complement
    bool contando_ = false;
    bool semContagem_ = false;
    int pesquisa_ = 0;  // which search a queued count belongs to
    std::int64_t totalLinhas_ = 0;
    std::optional<Decimal> soma_;
    std::optional<CoresGrade> cores_;
    std::function<void(ModeloConsulta&, int, int)> complemento_;
    std::function<void(const std::string&)> aoFalhar_;
    std::optional<std::chrono::year_month_day> hoje_;
    std::optional<DetalheGrade> detalhe_;
    std::unordered_map<int, Detalhe> detalhes_;  // by row, once read or expanded
};

}  // namespace fiscora
