#pragma once
// The "TfrmDEdA_c" window, the CFOP breakdown of the notes that match the NF-e filter: one row per
// note and CFOP of its items with the CFOP's sum, entries or exits, and
// "Exportar arquivo XLS".

#include <QDialog>

#include "consulta/definicoes_grade.h"
#include "db/conexao.h"
#include "output/tabela_exportada.h"

class QTableWidget;

namespace fiscora {

class PromptJanela;

class JanelaCfop final : public QDialog {
    Q_OBJECT
public:
    // `definicao`: gradeCfopEntradas() or gradeCfopSaidas(), as `linhas` came.
    JanelaCfop(const DefinicaoGrade& definicao, const Resultado& linhas, PromptJanela& prompt,
               QWidget* pai = nullptr);

    QTableWidget& grade() { return *grade_; }
    void exportaXls();

private:
    PromptJanela& prompt_;
    TabelaExportada tabela_;
    QTableWidget* grade_;
};

}  // namespace fiscora
