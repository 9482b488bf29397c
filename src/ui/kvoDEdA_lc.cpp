/*
 * Lists cancelled notes read from the database and lets the user clear that log. The constructor
 * loads the rows at once through carrega. "Limpar log" deletes through limpaNotasCanceladas and
 * then reloads through recarrega, which empties the grid instead of throwing when the reload
 * fails. temRegistros is static so a caller can check for rows without building the window.
 */
#include "kvoDEdA_lc.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

#include "consulta/definicoes_grade.h"
#include "consulta/formatos.h"
#include "db/notas_canceladas.h"
#include "texto_qt.h"

namespace fiscora {

TfrmDEdA_lc::TfrmDEdA_lc(Conexao& conexao, QWidget* pai)
    : QDialog(pai),
      conexao_(conexao),
      tabela_(new QTableWidget(0, 3)),
      limpar_(new QPushButton(QStringLiteral("Limpar log"))),
      sair_(new QPushButton(QStringLiteral("Sair"))) {
    setObjectName(QStringLiteral("frmDEdA_lc"));
    setWindowTitle(QStringLiteral("Fiscora - Notas canceladas"));
    resize(640, 400);
    tabela_->setObjectName(QStringLiteral("grdNotasCanceladas"));
    tabela_->setHorizontalHeaderLabels({QStringLiteral("Chave de acesso"),
                                        QStringLiteral("Situação"),
                                        QStringLiteral("Dt. Cancelamento")});
    tabela_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela_->verticalHeader()->hide();
    tabela_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tabela_->horizontalHeader()->setStretchLastSection(true);
    limpar_->setObjectName(QStringLiteral("btnLimparLog"));
    sair_->setObjectName(QStringLiteral("btnSair"));
    // Enter triggers "Sair", which closes with accept.
    sair_->setDefault(true);
    connect(limpar_, &QPushButton::clicked, this, &TfrmDEdA_lc::limpaLog);
    connect(sair_, &QPushButton::clicked, this, &QDialog::accept);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(limpar_);
    botoes->addWidget(sair_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabela_, 1);
    layout->addLayout(botoes);
    // Called directly rather than through recarrega, so a database error during the first load
    // leaves the constructor as an exception.
    carrega();
}

bool TfrmDEdA_lc::temRegistros(Conexao& conexao) {
    return temNotasCanceladas(conexao);
}

void TfrmDEdA_lc::carrega() {
    // Cleared first so a reload never keeps rows from the previous load.
    tabela_->setRowCount(0);
    const std::vector<NotaCancelada> notas = listaNotasCanceladas(conexao_);
    tabela_->setRowCount(static_cast<int>(notas.size()));
    int linha = 0;
    for (const NotaCancelada& n : notas) {
        // The situation is passed through textoSimples before it is looked up in the
        // situacoesNFeEntrada table.
        const std::string situacao = textoSimples(n.situacao);
        tabela_->setItem(linha, 0, new QTableWidgetItem(qtexto(n.chave)));
        tabela_->setItem(
            linha, 1, new QTableWidgetItem(qtexto(textoSituacao(situacoesNFeEntrada(), situacao))));
        tabela_->setItem(linha, 2,
                         new QTableWidgetItem(qtexto(n.quando ? formataDataGrade(*n.quando) : "")));
        ++linha;
    }
}

void TfrmDEdA_lc::recarrega() {
    try {
        carrega();
    } catch (const std::exception&) {
        tabela_->setRowCount(0);
    }
}

void TfrmDEdA_lc::limpaLog() {
    try {
        limpaNotasCanceladas(conexao_);
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): rolled back; the rows stay
    }
    // The reload runs even when clearing failed, so the grid always shows what the database
    // currently holds.
    recarrega();
}

}  // namespace fiscora
