#include "kvoDEdA_lc.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

#include "consulta/definicoes_grade.h"
#include "consulta/formatos.h"
#include "texto_qt.h"

namespace fiscora {
namespace {

constexpr const char* kLista =
    "SELECT nr_chave, st_nfe, dt_canc FROM snfetnc ORDER BY dt_canc, nr_chave";

}  // namespace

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
    carrega();
}

bool TfrmDEdA_lc::temRegistros(Conexao& conexao) {
    return conexao.inteiro("SELECT COUNT(*) FROM snfetnc") > 0;
}

void TfrmDEdA_lc::carrega() {
    tabela_->setRowCount(0);
    const Resultado r = conexao_.consulta(kLista);
    tabela_->setRowCount(static_cast<int>(r.linhas.size()));
    int linha = 0;
    for (const auto& l : r.linhas) {
        const std::string situacao = textoSimples(l.at(1));
        const auto* dia = std::get_if<DataHora>(&l.at(2));
        tabela_->setItem(linha, 0, new QTableWidgetItem(qtexto(textoSimples(l.at(0)))));
        tabela_->setItem(
            linha, 1, new QTableWidgetItem(qtexto(textoSituacao(situacoesNFeEntrada(), situacao))));
        tabela_->setItem(
            linha, 2, new QTableWidgetItem(qtexto(dia != nullptr ? formataDataGrade(*dia) : "")));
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
        emTransacao(conexao_, [&] { conexao_.executa("DELETE FROM snfetnc"); });
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): rolled back; the rows stay
    }
    recarrega();
}

}  // namespace fiscora
