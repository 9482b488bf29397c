/*
 * Shows one result set of a CFOP query in a sortable grid and exports it. The rows are turned into
 * a TabelaExportada, the grid is built from that table, and the XLS button hands the same table to
 * exportaTabelaXlsx.
 */
#include "janela_cfop.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/comum/prompt_janela.h"
#include "ui/dialogos/tabela_detalhe.h"

namespace fiscora {

// tabela_ is declared before grade_, so it is filled before the grid is built from it.
JanelaCfop::JanelaCfop(const DefinicaoGrade& definicao, const Resultado& linhas,
                       PromptJanela& prompt, QWidget* pai)
    : QDialog(pai),
      prompt_(prompt),
      tabela_(tabelaDaGrade(definicao, linhas)),
      grade_(novaTabelaDetalhe(tabela_)) {
    setObjectName(QStringLiteral("frmDEdA_c"));
    setWindowTitle(QStringLiteral("Fiscora - Exportação com CFOP"));
    resize(989, 572);
    grade_->setObjectName(QStringLiteral("grdCFOP"));
    grade_->setSortingEnabled(true);
    auto* xls = new QPushButton(QStringLiteral("Exportar arquivo XLS"));
    xls->setObjectName(QStringLiteral("btnExportaXLS"));
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"));
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(xls, &QPushButton::clicked, this, &JanelaCfop::exportaXls);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(xls);
    botoes->addWidget(cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grade_, 1);
    layout->addLayout(botoes);
}

// Passes tabela_, the rows as built, rather than reading them back from the grid.
void JanelaCfop::exportaXls() {
    exportaTabelaXlsx(this, prompt_, tabela_);
}

}  // namespace fiscora
