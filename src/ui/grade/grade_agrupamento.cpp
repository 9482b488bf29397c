// The grid grouped by one of its columns, and the rows under rows of a grid
// with a second level.

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <algorithm>

#include "ui/comum/texto_qt.h"
#include "ui/grade/caixa_agrupamento.h"
#include "ui/grade/grade.h"
#include "ui/grade/modelo_grupos.h"

namespace fiscora {

// False for -1 and for indexes past the last column.
bool Grade::agrupavel(int coluna) const {
    const auto& colunas = definicao().colunas;
    return coluna >= 0 && static_cast<std::size_t>(coluna) < colunas.size() &&
           colunaAgrupavel(colunas[static_cast<std::size_t>(coluna)]);
}

// agrupa stores only columns that agrupavel accepts, so at() stays within range.
std::string Grade::campoAgrupado() const {
    return agrupada() ? definicao().colunas.at(static_cast<std::size_t>(colunaAgrupada_)).campo
                      : std::string();
}

void Grade::mostraCaixaAgrupamento(bool mostrar) {
    caixa_->setVisible(mostrar);
}

bool Grade::caixaAgrupamentoVisivel() const {
    // isHidden gives the box's own state even while the grid itself is not shown.
    return !caixa_->isHidden();
}

void Grade::agrupa(int coluna) {
    // Returns before ferramentasMudaram, so an ignored column emits nothing.
    if (coluna >= 0 && !agrupavel(coluna)) return;
    // The same column again does not regroup, but the signal below still fires.
    if (coluna != colunaAgrupada_) {
        colunaAgrupada_ = coluna;
        caixa_->mostraColuna(
            agrupada() ? qtexto(definicao().colunas.at(static_cast<std::size_t>(coluna)).titulo)
                       : QString());
        // The box shows what the grid is grouped by, and takes it out.
        if (agrupada()) caixa_->show();
        // The model is switched first, so the spans set in abreGrupos apply to the groups model.
        mostraModelo();
        try {
            // With no search open, the next pesquisa reads the groups.
            if (agrupada() && modelo_->aberto()) abreGrupos();
        } catch (const std::exception& e) {
            // Closed so that a failed read leaves no groups half shown.
            grupos_->fecha();
            reportaFalha(e);
        }
    }
    emit ferramentasMudaram();
}

void Grade::mostraModelo() {
    if (agrupada()) {
        visao_->setModel(grupos_);
        visao_->setRootIsDecorated(true);
    } else {
        // Ungrouped, the groups are closed, and the tree decoration shows only when the model has
        // a second level.
        grupos_->fecha();
        visao_->setModel(modelo_);
        visao_->setRootIsDecorated(modelo_->temDetalhe());
    }
}

void Grade::abreGrupos() {
    // The groups take the query model's colours, today's date and its last query, so they keep the
    // same filters and sort.
    grupos_->defineCores(modelo_->cores());
    grupos_->defineHoje(modelo_->diaDeHoje());
    grupos_->abre(modelo_->consulta(), colunaAgrupada_);
    // A group's row is one text across the grid.
    for (int g = 0; g < grupos_->grupos(); ++g) visao_->setFirstColumnSpanned(g, {}, true);
}

std::unique_ptr<QMenu> Grade::menuCabecalho(int coluna) {
    auto menu = std::make_unique<QMenu>();
    QAction* agrupar = menu->addAction(QStringLiteral("Agrupar por esta coluna"));
    agrupar->setObjectName(QStringLiteral("mnuAgruparColuna"));
    // Disabled for a column that cannot be grouped (including -1 from a click outside the
    // sections) or that is already the grouping one.
    agrupar->setEnabled(agrupavel(coluna) && coluna != colunaAgrupada_);
    connect(agrupar, &QAction::triggered, this, [this, coluna] { agrupa(coluna); });
    QAction* remover = menu->addAction(QStringLiteral("Remover agrupamento"));
    remover->setObjectName(QStringLiteral("mnuRemoverAgrupamento"));
    remover->setEnabled(agrupada());
    connect(remover, &QAction::triggered, this, &Grade::desagrupa);
    menu->addSeparator();
    QAction* caixa = menu->addAction(QStringLiteral("Caixa de agrupamento"));
    caixa->setObjectName(QStringLiteral("mnuCaixaAgrupamento"));
    caixa->setCheckable(true);
    caixa->setChecked(caixaAgrupamentoVisivel());
    // The signal lets the ribbon's buttons follow the box's new state.
    connect(caixa, &QAction::toggled, this, [this](bool mostrar) {
        mostraCaixaAgrupamento(mostrar);
        emit ferramentasMudaram();
    });
    return menu;
}

std::optional<Valor> Grade::valorFocado(std::string_view campo) const {
    if (!agrupada()) {
        const int linha = linhaFocada();
        if (linha < 0) return std::nullopt;
        // The row is read first, so the value is there even for a row scrolled in from far away.
        modelo_->leLinhas(linha, linha);
        return modelo_->valor(linha, campo);
    }
    const QModelIndex i = visao_->currentIndex();
    // A group's own row stands for no document.
    if (!i.isValid() || !i.parent().isValid()) return std::nullopt;
    return grupos_->valor(i, campo);
}

std::vector<Valor> Grade::valoresSelecionados(std::string_view campo) const {
    std::vector<Valor> valores;
    if (!agrupada()) {
        const std::vector<int> linhas = linhasSelecionadas();
        // A block at a time: the model lets the rows of a long selection go
        // again as it reads the next ones.
        constexpr std::size_t kBloco = 1000;
        // Example: 2500 rows are read in blocks of 0 to 999, 1000 to 1999 and 2000 to 2499.
        for (std::size_t i = 0; i < linhas.size(); i += kBloco) {
            const std::vector<int> bloco(
                linhas.begin() + static_cast<std::ptrdiff_t>(i),
                linhas.begin() + static_cast<std::ptrdiff_t>(std::min(i + kBloco, linhas.size())));
            leLinhas(bloco);
            for (const int linha : bloco) valores.push_back(modelo_->valor(linha, campo));
        }
    } else {
        // A group's own row has no parent and stands for no document, so it is skipped.
        for (const QModelIndex& i : visao_->selectionModel()->selectedRows()) {
            if (i.parent().isValid()) valores.push_back(grupos_->valor(i, campo));
        }
    }
    // Nothing selected falls back to the focused row, when there is one.
    if (valores.empty()) {
        if (auto focado = valorFocado(campo)) valores.push_back(std::move(*focado));
    }
    return valores;
}

void Grade::defineDetalhe(DetalheGrade detalhe) {
    modelo_->defineDetalhe(std::move(detalhe));
    // Grouped, the decoration stays as it is; mostraModelo sets it from temDetalhe when the grid
    // is ungrouped.
    if (!agrupada()) visao_->setRootIsDecorated(true);
    auto* expandir = new QAction(QStringLiteral("Expandir todos"), visao_);
    expandir->setObjectName(QStringLiteral("mnuExpandirTodos"));
    connect(expandir, &QAction::triggered, this, &Grade::expandeTodos);
    auto* recolher = new QAction(QStringLiteral("Recolher todos"), visao_);
    recolher->setObjectName(QStringLiteral("mnuRecolherTodos"));
    connect(recolher, &QAction::triggered, this, &Grade::recolheTodos);
    acrescentaMenu({expandir, recolher});
}

void Grade::expandeTodos() {
    visao_->expandeTodos();
}

void Grade::leLinhas(std::vector<int> linhas) const {
    // Selected rows not read yet (Ctrl+A, a Shift+click far down) are read
    // before a command acts on them, a run of rows at a time.
    std::sort(linhas.begin(), linhas.end());
    for (std::size_t i = 0; i < linhas.size();) {
        std::size_t j = i;
        while (j + 1 < linhas.size() && linhas[j + 1] == linhas[j] + 1) ++j;
        modelo_->leLinhas(linhas[i], linhas[j]);
        i = j + 1;
    }
}

void Grade::recolheTodos() {
    visao_->recolheTodos();
}

}  // namespace fiscora
