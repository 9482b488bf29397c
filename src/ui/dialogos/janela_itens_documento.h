#pragma once
// The "TfrmDEdA_v" window, the header-and-items viewer of one note or receipt: every field of the
// header row on the left, one labelled row each; the item rows on the
// right, every field a column; "Exportar arquivo XML" saves the stored XML
// and "Exportar arquivo XLS" the items as a spreadsheet.

#include <QDialog>

#include "consulta/detalhes_documento.h"
#include "output/tabela_exportada.h"

class QTableWidget;

namespace fiscora {

class PromptJanela;

class JanelaItensDocumento final : public QDialog {
    Q_OBJECT
public:
    JanelaItensDocumento(const DetalheDocumento& detalhe, PromptJanela& prompt,
                         QWidget* pai = nullptr);

    QTableWidget& cabecalho() { return *cabecalho_; }
    QTableWidget& itens() { return *itens_; }
    void exportaXml();
    void exportaXls();

private:
    PromptJanela& prompt_;
    std::string xml_;
    TabelaExportada tabelaItens_;
    QTableWidget* cabecalho_;
    QTableWidget* itens_;
};

}  // namespace fiscora
