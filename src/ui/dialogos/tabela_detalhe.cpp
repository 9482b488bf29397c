/*
 * Builds the detail views' read-only grid from a TabelaExportada and exports that same table
 * through gravaTabela after a save dialog run through the prompt, so the grid on screen and the
 * written file come from one table.
 */
#include "tabela_detalhe.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTableWidget>
#include <exception>

#include "output/grava_tabela.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"

namespace fiscora {

// Every row of tabela.linhas must hold a value for each field, since linhas[l][c] is read for
// every column; the grid belongs to pai when one is given.
QTableWidget* novaTabelaDetalhe(const TabelaExportada& tabela, QWidget* pai) {
    auto* grade = new QTableWidget(static_cast<int>(tabela.linhas.size()),
                                   static_cast<int>(tabela.campos.size()), pai);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    QStringList titulos;
    for (const CampoTabela& c : tabela.campos) titulos << qtexto(c.titulo);
    grade->setHorizontalHeaderLabels(titulos);
    for (std::size_t l = 0; l < tabela.linhas.size(); ++l) {
        for (std::size_t c = 0; c < tabela.campos.size(); ++c) {
            const TipoCampo tipo = tabela.campos[c].tipo;
            auto* item = new QTableWidgetItem(qtexto(textoDoCampo(tipo, tabela.linhas[l][c])));
            // Integer, currency and number fields are right-aligned so their digits line up; every
            // other type keeps the default alignment.
            if (tipo == TipoCampo::Inteiro || tipo == TipoCampo::Moeda ||
                tipo == TipoCampo::Numero) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            grade->setItem(static_cast<int>(l), static_cast<int>(c), item);
        }
    }
    grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grade->resizeColumnsToContents();
    return grade;
}

void exportaTabelaXlsx(QWidget* pai, PromptJanela& prompt, const TabelaExportada& tabela) {
    QFileDialog dialogo(pai, QStringLiteral("Exportar arquivo XLS"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setNameFilter(QStringLiteral("Arquivo XLSX (*.xlsx)"));
    dialogo.setDefaultSuffix(QStringLiteral("xlsx"));
    // A cancelled dialog, or one accepted with no file selected, ends here with no message at all.
    if (prompt.executa(dialogo) != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
    try {
        gravaTabela(tabela, utf8(dialogo.selectedFiles().front()), FormatoTabela::Xlsx);
        prompt.informacao("XLS exportado com sucesso!");
    } catch (const std::exception& e) {
        prompt.erro(std::string("Erro na exportação do XLS.\r") + e.what());
    }
}

}  // namespace fiscora
