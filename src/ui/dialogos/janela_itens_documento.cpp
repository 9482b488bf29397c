/*
 * Shows one document's detail as two tables side by side in a splitter, with two export buttons.
 * The constructor copies the stored XML and converts the items once into tabelaItens_, so the
 * items grid and the XLS export share that table. The header is converted into a local table and
 * laid out as a single column, one labelled row per field, with values taken from its first data
 * row. exportaXml writes the copied XML bytes unchanged to the file the user picks; exportaXls
 * passes the kept table to exportaTabelaXlsx.
 */
#include "janela_itens_documento.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <fstream>

#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/dialogos/tabela_detalhe.h"

namespace fiscora {

// Members are initialised in declaration order, and itens_ is built from tabelaItens_, so
// tabelaItens_ must stay declared before itens_.
JanelaItensDocumento::JanelaItensDocumento(const DetalheDocumento& detalhe, PromptJanela& prompt,
                                           QWidget* pai)
    : QDialog(pai),
      prompt_(prompt),
      xml_(detalhe.xml),
      tabelaItens_(tabelaDoResultado("Itens", detalhe.itens)),
      cabecalho_(new QTableWidget),
      itens_(novaTabelaDetalhe(tabelaItens_)) {
    setObjectName(QStringLiteral("frmDEdA_v"));
    setWindowTitle(QStringLiteral("Fiscora - XML"));
    resize(989, 572);

    // The header row turned on its side: one labelled row per field.
    const TabelaExportada cabecalho = tabelaDoResultado("Cabeçalho", detalhe.cabecalho);
    cabecalho_->setObjectName(QStringLiteral("cabecalho"));
    cabecalho_->setColumnCount(1);
    // One row per header field, even when the header has no data row.
    cabecalho_->setRowCount(static_cast<int>(cabecalho.campos.size()));
    cabecalho_->horizontalHeader()->hide();
    cabecalho_->horizontalHeader()->setStretchLastSection(true);
    cabecalho_->verticalHeader()->setMinimumWidth(108);
    cabecalho_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList campos;
    for (std::size_t c = 0; c < cabecalho.campos.size(); ++c) {
        campos << qtexto(cabecalho.campos[c].titulo);
        // With no data row the field labels still show and every value is blank; otherwise only
        // linhas.front() is used and any later rows are ignored.
        const QString valor =
            cabecalho.linhas.empty()
                ? QString()
                : qtexto(textoDoCampo(cabecalho.campos[c].tipo, cabecalho.linhas.front()[c]));
        cabecalho_->setItem(static_cast<int>(c), 0, new QTableWidgetItem(valor));
    }
    cabecalho_->setVerticalHeaderLabels(campos);
    cabecalho_->setMinimumWidth(240);
    itens_->setObjectName(QStringLiteral("itens"));

    auto* divisor = new QSplitter(Qt::Horizontal);
    divisor->addWidget(cabecalho_);
    divisor->addWidget(itens_);
    // Only the items side grows when the window widens; the header keeps its share.
    divisor->setStretchFactor(1, 1);
    auto* xml = new QPushButton(QStringLiteral("Exportar arquivo XML"));
    xml->setObjectName(QStringLiteral("btnExportaXML"));
    auto* xls = new QPushButton(QStringLiteral("Exportar arquivo XLS"));
    xls->setObjectName(QStringLiteral("btnExportaXLS"));
    connect(xml, &QPushButton::clicked, this, &JanelaItensDocumento::exportaXml);
    connect(xls, &QPushButton::clicked, this, &JanelaItensDocumento::exportaXls);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(xml);
    botoes->addWidget(xls);
    botoes->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(divisor, 1);
    layout->addLayout(botoes);
}

void JanelaItensDocumento::exportaXml() {
    QFileDialog dialogo(this, QStringLiteral("Exportar arquivo XML"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setNameFilter(QStringLiteral("Arquivo XML (*.xml)"));
    dialogo.setDefaultSuffix(QStringLiteral("xml"));
    // A cancelled dialog or no chosen file ends here without any message.
    if (prompt_.executa(dialogo) != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
    const std::string arquivo = utf8(dialogo.selectedFiles().front());
    bool gravado = false;
    // An empty stored XML opens no file and writes nothing, and is reported with the error
    // message.
    if (!xml_.empty()) {
        // Binary and truncate: the bytes go out exactly as stored and replace any earlier file of
        // that name.
        std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
        saida.write(xml_.data(), static_cast<std::streamsize>(xml_.size()));
        // Success is the stream's state right after the write, so a file that fails to open also
        // counts as an error.
        gravado = static_cast<bool>(saida);
    }
    if (gravado) {
        prompt_.informacao("XML exportado com sucesso!");
    } else {
        prompt_.erro("Erro na exportação do XML.");
    }
}

void JanelaItensDocumento::exportaXls() {
    // Exports the table built in the constructor; the grid's cells are not read back.
    exportaTabelaXlsx(this, prompt_, tabelaItens_);
}

}  // namespace fiscora
