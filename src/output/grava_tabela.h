#pragma once
// The writers of "Exportar dados da tabela": one grid, all its rows, to XML,
// a real XLSX spreadsheet (numbers as numbers in the grid's formats, dates
// as dates, a header row, panes frozen below it), HTML (escaped, UTF-8) or
// text with fields separated by ";". Without Qt, so that FiscoraCons writes
// the same files the desktop does.

#include <filesystem>
#include <string>
#include <vector>

#include "output/tabela_exportada.h"

namespace fiscora {

enum class FormatoTabela { Xml, Xlsx, Html, Texto };

// The command, the proposed file name and the save dialog's filter of each
// format, in the menu's order.
struct OpcaoTabela {
    FormatoTabela formato;
    const char* comando;
    const char* nomeProposto;
    const char* filtro;
};
const std::vector<OpcaoTabela>& opcoesTabela();

// Writes the table to `arquivo`, through a file beside it renamed over it
// when complete. Throws ErroExportacao (from exporta_documentos.h).
void gravaTabela(const TabelaExportada& tabela, const std::filesystem::path& arquivo,
                 FormatoTabela formato);

// The text forms, for callers that keep them in memory.
std::string tabelaEmXml(const TabelaExportada& tabela);
std::string tabelaEmHtml(const TabelaExportada& tabela);
std::string tabelaEmTexto(const TabelaExportada& tabela);

}  // namespace fiscora
