#pragma once
// A read-only grid over one store: the view on a lazily fetching model, a
// filter row under the captions (hidden at first) that narrows the search as
// the user types, a footer with the row count and the sum of the money
// column, the empty-grid text and a column chooser. Several rows may be
// selected at once.
//
// The grid may be grouped by one of its columns: the group-by box above it
// (shown on request) holds the grouping column, and the view then shows one
// row per group whose rows are read when it is expanded (ModeloGrupos). A
// grid with a second level (the CT-e's notes) expands each row into it.

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "consulta/consulta_grade.h"
#include "ui/grade/detalhe_grade.h"
#include "ui/grade/modelo_consulta.h"
#include "ui/grade/visao_grade.h"

class QAction;
class QLabel;
class QMenu;

namespace fiscora {

class CabecalhoFiltro;
class CaixaAgrupamento;
class ModeloGrupos;
class SeletorColunas;

class Grade final : public QWidget {
    Q_OBJECT
public:
    Grade(Conexao& conexao, const DefinicaoGrade& definicao, QWidget* pai = nullptr);
    ~Grade() override;

    ModeloConsulta& modelo() { return *modelo_; }
    VisaoGrade& visao() { return *visao_; }
    const DefinicaoGrade& definicao() const { return modelo_->definicao(); }

    // Runs the search with the page's own filters (the ribbon's) and the
    // filter row's; grouped, the groups too. Throws ErroBanco.
    void pesquisa(std::vector<CondicaoSQL> filtrosDaPagina);
    // The same search again, keeping the filters.
    void repete();

    void mostraFiltro(bool mostrar);
    bool filtroVisivel() const;
    // The editor of a column's filter cell: a QLineEdit, or a QComboBox for
    // status columns; disabled for columns that cannot be filtered.
    QWidget* editorFiltro(int coluna) const;
    // The filter row's conditions as they stand (typed text, never SQL).
    std::vector<CondicaoSQL> condicoesDoFiltro() const;

    void abreSeletorColunas();
    SeletorColunas* seletorColunas() const { return seletor_; }

    // The group-by box and the grouping.
    void mostraCaixaAgrupamento(bool mostrar);
    bool caixaAgrupamentoVisivel() const;
    CaixaAgrupamento& caixaAgrupamento() { return *caixa_; }
    bool agrupavel(int coluna) const;
    // Groups by the column, or ungroups with -1; a column that cannot be
    // grouped by is ignored. With a search open the groups are read at
    // once (a failure is reported as the filter row's are).
    void agrupa(int coluna);
    void desagrupa() { agrupa(-1); }
    bool agrupada() const { return colunaAgrupada_ >= 0; }
    int colunaAgrupada() const { return colunaAgrupada_; }
    // The grouping column's field; empty when not grouped.
    std::string campoAgrupado() const;
    ModeloGrupos& grupos() { return *grupos_; }
    // The header's menu for a column ("Agrupar por esta coluna", ...).
    std::unique_ptr<QMenu> menuCabecalho(int coluna);

    // The view's right-click menu: the commands after those it already
    // holds, behind a separator when `separados`. They stay the caller's
    // (the ribbon's, say, so that both read and act alike). A right click
    // on a row outside the selection selects and focuses that row first
    // (the view's extended selection); within it, the selection stays.
    void acrescentaMenu(const std::vector<QAction*>& acoes, bool separados = false);

    // The second level under each row, and the view's menu items that
    // expand ("Expandir todos") and collapse ("Recolher todos") every row.
    void defineDetalhe(DetalheGrade detalhe);
    void expandeTodos();
    void recolheTodos();

    // "R$ 1.234,56" under the money column; empty without one.
    QString textoSoma() const;
    QString textoRodape() const;
    // "N registro(s)" under the rows, or that they are being counted.
    QString textoContagem() const;
    // The rows commands act on, as rows of modelo(): the focused one (-1
    // when none) and the selected ones in the order they were selected. A
    // row of the second level stands for its row; grouped, there are none.
    int linhaFocada() const;
    std::vector<int> linhasSelecionadas() const;
    void focaLinha(int linha);
    // The same rows by a field's value, in the plain and the grouped view
    // alike: the focused row's (none when the focus is on no row, or on a
    // group's own row), and the selected rows' in selection order, or the
    // focused row's alone when none is selected.
    std::optional<Valor> valorFocado(std::string_view campo) const;
    std::vector<Valor> valoresSelecionados(std::string_view campo) const;

    // Sorts the rows by the column (a click on its caption does, the next
    // click reverses it), the key breaking ties; -1 goes back to the key's
    // order. A column that cannot be sorted by is ignored. With a search
    // open it runs again (a failure is reported as the filter row's are).
    void ordena(int coluna, Qt::SortOrder sentido = Qt::AscendingOrder);
    bool ordenavel(int coluna) const;
    int colunaOrdenada() const { return colunaOrdenada_; }

    // The row colours; the rows shown, grouped or not, take them at once.
    void defineCores(const CoresGrade& cores);

    // How a search started by typing in the filter row reports its failure.
    void defineAoFalhar(std::function<void(const std::string&)> aoFalhar);

signals:
    void pesquisada();
    // The group-by box or the grouping changed, or an item of the header's
    // menu ran: the ribbon's tool buttons follow the grid.
    void ferramentasMudaram();

private:
    void filtroMudou();
    void aplicaFiltro();
    void atualizaRodape();
    void mostraModelo();
    void abreGrupos();
    void reportaFalha(const std::exception& e);
    // Reads the rows among `linhas` that the model has not read yet.
    void leLinhas(std::vector<int> linhas) const;

    ModeloConsulta* modelo_;
    ModeloGrupos* grupos_;
    VisaoGrade* visao_;
    CabecalhoFiltro* cabecalho_;
    CaixaAgrupamento* caixa_;
    QLabel* rodape_;
    QLabel* soma_;
    SeletorColunas* seletor_ = nullptr;
    std::vector<CondicaoSQL> filtrosDaPagina_;
    QTimer espera_;
    bool pesquisou_ = false;
    int colunaAgrupada_ = -1;
    int colunaOrdenada_ = -1;
    Qt::SortOrder sentido_ = Qt::AscendingOrder;
    std::function<void(const std::string&)> aoFalhar_;
};

}  // namespace fiscora
