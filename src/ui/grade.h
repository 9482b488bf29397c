#pragma once
// A read-only grid over one store: the table view on a lazily fetching
// model, a filter row under the captions (hidden at first) that narrows the
// search as the user types, a footer with the row count and the sum of the
// money column, the empty-grid text and a column chooser. Several rows may
// be selected at once.

#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "consulta_grade.h"
#include "modelo_consulta.h"

class QLabel;

namespace fiscora {

class CabecalhoFiltro;
class SeletorColunas;

class VisaoGrade final : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    // After the header's height changed (the filter row shown or hidden).
    void atualizaGeometrias() { updateGeometries(); }

protected:
    void paintEvent(QPaintEvent* evento) override;
};

class Grade final : public QWidget {
    Q_OBJECT
public:
    Grade(Conexao& conexao, const DefinicaoGrade& definicao, QWidget* pai = nullptr);
    ~Grade() override;

    ModeloConsulta& modelo() { return *modelo_; }
    QTableView& visao() { return *visao_; }
    const DefinicaoGrade& definicao() const { return modelo_->definicao(); }

    // Runs the search with the page's own filters (the ribbon's) and the
    // filter row's. Throws ErroBanco.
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

    // "R$ 1.234,56" under the money column; empty without one.
    QString textoSoma() const;
    QString textoRodape() const;
    // Selected rows in the order they were selected.
    std::vector<int> linhasSelecionadas() const;

    // How a search started by typing in the filter row reports its failure.
    void defineAoFalhar(std::function<void(const std::string&)> aoFalhar);

signals:
    void pesquisada();

private:
    void filtroMudou();
    void aplicaFiltro();
    void atualizaRodape();

    ModeloConsulta* modelo_;
    VisaoGrade* visao_;
    CabecalhoFiltro* cabecalho_;
    QLabel* rodape_;
    QLabel* soma_;
    SeletorColunas* seletor_ = nullptr;
    std::vector<CondicaoSQL> filtrosDaPagina_;
    QTimer espera_;
    bool pesquisou_ = false;
    std::function<void(const std::string&)> aoFalhar_;
};

}  // namespace fiscora
