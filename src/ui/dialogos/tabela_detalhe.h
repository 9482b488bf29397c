#pragma once
// What the detail views share: a read-only grid filled from a table of
// values as the exports write them, and "Exportar arquivo XLS", which
// writes that table as a real spreadsheet (numbers as numbers, dates as
// dates) after a save dialog.

#include "output/tabela_exportada.h"

class QTableWidget;
class QWidget;

namespace fiscora {

class PromptJanela;

QTableWidget* novaTabelaDetalhe(const TabelaExportada& tabela, QWidget* pai = nullptr);

// Says "XLS exportado com sucesso!", or "Erro na exportação do XLS." with
// the cause; nothing when the dialog is cancelled.
void exportaTabelaXlsx(QWidget* pai, PromptJanela& prompt, const TabelaExportada& tabela);

}  // namespace fiscora
