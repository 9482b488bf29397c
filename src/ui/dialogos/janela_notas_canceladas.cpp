/*
 * Lists the rows of the cancelled-notes table in a three-column read-only grid and lets the user
 * empty that table. carrega does the reading and lets database errors escape, which is how the
 * constructor comes to throw. recarrega wraps carrega, so a failure after construction leaves an
 * empty grid plus a message instead. limpaLog always ends by reading the rows again, whether or
 * not the delete succeeded, so the grid shows what the table actually holds.
 */
#include "janela_notas_canceladas.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>
#include <string>

#include "consulta/definicoes_grade.h"
#include "consulta/formatos.h"
#include "db/notas_canceladas.h"
#include "ui/comum/texto_qt.h"

namespace fiscora {

JanelaNotasCanceladas::JanelaNotasCanceladas(Conexao& conexao, Prompt& prompt, QWidget* pai)
    : QDialog(pai),
      conexao_(conexao),
      prompt_(prompt),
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
    sair_->setDefault(true);
    connect(limpar_, &QPushButton::clicked, this, &JanelaNotasCanceladas::limpaLog);
    // Sair closes with accept; the dialog returns no data either way.
    connect(sair_, &QPushButton::clicked, this, &QDialog::accept);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(limpar_);
    botoes->addWidget(sair_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabela_, 1);
    layout->addLayout(botoes);
    carrega();
}

// Static, so a caller can ask before building the window; the answer comes straight from the
// database.
bool JanelaNotasCanceladas::temRegistros(Conexao& conexao) {
    return temNotasCanceladas(conexao);
}

void JanelaNotasCanceladas::carrega() {
    // Emptied first, so a read that throws leaves no rows from an earlier load behind.
    tabela_->setRowCount(0);
    const std::vector<NotaCancelada> notas = listaNotasCanceladas(conexao_);
    tabela_->setRowCount(static_cast<int>(notas.size()));
    int linha = 0;
    for (const NotaCancelada& n : notas) {
        // The stored situation is reduced to plain text, then looked up among the input NF-e
        // situation names for display.
        const std::string situacao = textoSimples(n.situacao);
        tabela_->setItem(linha, 0, new QTableWidgetItem(qtexto(n.chave)));
        tabela_->setItem(
            linha, 1, new QTableWidgetItem(qtexto(textoSituacao(situacoesNFeEntrada(), situacao))));
        // A missing cancellation date shows as an empty cell.
        tabela_->setItem(linha, 2,
                         new QTableWidgetItem(qtexto(n.quando ? formataDataGrade(*n.quando) : "")));
        ++linha;
    }
}

void JanelaNotasCanceladas::recarrega() {
    try {
        carrega();
    } catch (const std::exception& e) {
        // Drops any rows that carrega had already filled before it failed.
        tabela_->setRowCount(0);
        prompt_.erro("Erro na leitura das notas canceladas !\n" + std::string(e.what()));
    }
}

void JanelaNotasCanceladas::limpaLog() {
    try {
        limpaNotasCanceladas(conexao_);
    } catch (const std::exception& e) {
        // Rolled back: the rows stay, read again below.
        prompt_.erro("Erro ao limpar o log de notas canceladas !\n" + std::string(e.what()));
    }
    recarrega();
}

}  // namespace fiscora
