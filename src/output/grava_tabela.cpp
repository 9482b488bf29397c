/*
 * Turns one exported grid into XML, HTML, semicolon-separated text or an XLSX workbook written
 * with libxlsxwriter. The text forms are built whole in memory and handed to gravaSubstituindo.
 * The workbook is written by the library to a hidden file beside the target, which is renamed over
 * the target only after workbook_close succeeds. Every writer walks the same shape: campos give
 * the column titles and types, and each row's Valor is rendered by textoDoCampo unless the XLSX
 * writer can store it as a number or a date. Cells past the shorter of campos and the row are not
 * written.
 */
#include "output/grava_tabela.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <charconv>
#include <system_error>

#include "output/exporta_documentos.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// Characters XML 1.0 cannot carry at all are left out; markup is escaped.
void escapa(std::string& saida, std::string_view texto, bool aspas) {
    for (const char c : texto) {
        const auto u = static_cast<unsigned char>(c);
        // C0 control characters other than tab, LF and CR are dropped, and so is DEL; bytes from
        // 0x80 up pass unchanged, so UTF-8 text survives.
        if ((u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7f) continue;
        switch (c) {
            case '&':
                saida += "&amp;";
                break;
            case '<':
                saida += "&lt;";
                break;
            case '>':
                saida += "&gt;";
                break;
            case '"':
                // aspas is true for attribute values and HTML cells; XML element content needs no
                // quote escaping.
                saida += aspas ? "&quot;" : "\"";
                break;
            case '\'':
                saida += aspas ? "&#39;" : "'";
                break;
            default:
                saida += c;
        }
    }
}

void campoTexto(std::string& saida, std::string_view texto) {
    // A field is quoted only when it holds ';', '"', CR or LF, and inner quotes are doubled: a"b;c
    // becomes "a""b;c".
    if (texto.find_first_of(";\"\r\n") == std::string_view::npos) {
        saida += texto;
        return;
    }
    saida += '"';
    for (const char c : texto) {
        if (c == '"') saida += '"';
        saida += c;
    }
    saida += '"';
}

fs::path provisorioDe(const fs::path& arquivo) {
    // The hidden name sits in the target's own folder, so the final rename stays within one file
    // system.
    return arquivo.parent_path() /
           ("." + arquivo.filename().string() + ".parcial-" + std::to_string(::getpid()));
}

// A sheet's name: at most 31 characters, none of []:*?/\ .
std::string nomePlanilha(const std::string& titulo) {
    std::string nome;
    for (const char c : titulo) {
        // Each forbidden character is dropped, not replaced: "Notas: jan/fev" becomes "Notas
        // janfev".
        if (std::string_view("[]:*?/\\").find(c) == std::string_view::npos) nome += c;
    }
    if (nome.size() > 31) nome.resize(31);
    // A title made only of forbidden characters still yields a sheet name, since a sheet must have
    // one.
    return nome.empty() ? "Tabela" : nome;
}

// A sheet holds 1,048,576 rows; one is taken by the header.
constexpr std::size_t kMaxLinhasPlanilha = 1'048'575;  // below the header row

void gravaXlsx(const TabelaExportada& tabela, const fs::path& arquivo) {
    if (tabela.linhas.size() > kMaxLinhasPlanilha) {
        throw ErroExportacao("A tabela tem linhas demais para uma planilha (" +
                             std::to_string(tabela.linhas.size()) + ").");
    }
    lxw_workbook_options opcoes{};
    opcoes.constant_memory = LXW_TRUE;  // rows go to disk as they are written
    lxw_workbook* livro = workbook_new_opt(arquivo.c_str(), &opcoes);
    if (!livro) throw ErroExportacao("Erro na exportação do arquivo " + arquivo.string());
    lxw_worksheet* folha = workbook_add_worksheet(livro, nomePlanilha(tabela.titulo).c_str());
    lxw_format* cabecalho = workbook_add_format(livro);
    format_set_bold(cabecalho);
    lxw_format* moeda = workbook_add_format(livro);
    // Currency with the R$ symbol, thousands grouping and two decimals.
    format_set_num_format(moeda, "\"R$\" #,##0.00");
    lxw_format* data = workbook_add_format(livro);
    format_set_num_format(data, "dd/mm/yyyy");
    lxw_format* hora = workbook_add_format(livro);
    format_set_num_format(hora, "hh:mm:ss");
    lxw_format* inteiro = workbook_add_format(livro);
    format_set_num_format(inteiro, "0");

    // Panes and column widths are part of the sheet's head, which constant
    // memory mode writes before the first row.
    worksheet_freeze_panes(folha, 1, 0);
    // Text columns get width 30 and the others 15.
    for (std::size_t c = 0; c < tabela.campos.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        const double largura = tabela.campos[c].tipo == TipoCampo::Texto ? 30 : 15;
        worksheet_set_column(folha, col, col, largura, nullptr);
    }
    for (std::size_t c = 0; c < tabela.campos.size(); ++c) {
        worksheet_write_string(folha, 0, static_cast<lxw_col_t>(c), tabela.campos[c].titulo.c_str(),
                               cabecalho);
    }
    // Row 0 is the header, so data starts at 1; after the loop linha is one past the last row
    // written.
    lxw_row_t linha = 1;
    for (const auto& valores : tabela.linhas) {
        for (std::size_t c = 0; c < tabela.campos.size() && c < valores.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            const Valor& v = valores[c];
            if (std::holds_alternative<Nulo>(v)) continue;
            const TipoCampo tipo = tabela.campos[c].tipo;
            if (const auto* dh = std::get_if<DataHora>(&v);
                dh && (tipo == TipoCampo::Data || tipo == TipoCampo::Hora)) {
                lxw_datetime quando{};
                if (tipo == TipoCampo::Data) {
                    // A Data cell keeps only the day and a Hora cell only the time of day, with
                    // the other fields left at zero.
                    quando = {dh->ano, dh->mes, dh->dia, 0, 0, 0};
                } else {
                    quando = {0, 0, 0, dh->hora, dh->minuto, static_cast<double>(dh->segundo)};
                }
                worksheet_write_datetime(folha, linha, col, &quando,
                                         tipo == TipoCampo::Data ? data : hora);
                continue;
            }
            const bool numerico =
                tipo == TipoCampo::Inteiro || tipo == TipoCampo::Moeda || tipo == TipoCampo::Numero;
            // A plain number keeps the cell's general format: its decimals as stored.
            lxw_format* formato = tipo == TipoCampo::Moeda     ? moeda
                                  : tipo == TipoCampo::Inteiro ? inteiro
                                                               : nullptr;
            if (const auto* n = std::get_if<std::int64_t>(&v); n && numerico) {
                worksheet_write_number(folha, linha, col, static_cast<double>(*n), formato);
                continue;
            }
            // A Decimal holds text and becomes a number only when from_chars reads all of it:
            // "1234.56" gives 1234.56, while "1234,56" stops at the comma and is written as text.
            if (const auto* d = std::get_if<Decimal>(&v); d && numerico) {
                double numero = 0;
                const auto* fim = d->texto.data() + d->texto.size();
                const auto [ptr, erro] = std::from_chars(d->texto.data(), fim, numero);
                if (erro == std::errc() && ptr == fim) {
                    worksheet_write_number(folha, linha, col, numero, formato);
                    continue;
                }
            }
            // Anything that did not become a date or a number is written as the unformatted text
            // of textoDoCampo; a Nulo was skipped above and leaves the cell empty.
            worksheet_write_string(folha, linha, col, textoDoCampo(tipo, v).c_str(), nullptr);
        }
        ++linha;
    }
    // The filter spans the header through the last data row; with no rows linha - 1 is 0 and it
    // covers the header alone. With no campos, campos.size() - 1 would wrap, so no filter is set.
    if (!tabela.campos.empty()) {
        worksheet_autofilter(folha, 0, 0, linha - 1,
                             static_cast<lxw_col_t>(tabela.campos.size() - 1));
    }
    // The file is only put together at close, so a write failure shows up here.
    if (workbook_close(livro) != LXW_NO_ERROR) {
        throw ErroExportacao("Erro na exportação do arquivo " + arquivo.string());
    }
}

}  // namespace

const std::vector<OpcaoTabela>& opcoesTabela() {
    // Built once, in the menu's order; the reference stays valid for the program's life.
    static const std::vector<OpcaoTabela> opcoes = {
        {FormatoTabela::Xml, "XML", "Tabela.xml", "Arquivos XML (*.xml)"},
        {FormatoTabela::Xlsx, "Excel", "Tabela.xlsx", "Arquivos do Excel (*.xlsx)"},
        {FormatoTabela::Html, "HTML", "Tabela.html", "Arquivos HTML (*.html)"},
        {FormatoTabela::Texto, "Texto", "Tabela.txt", "Arquivos Texto (*.txt)"},
    };
    return opcoes;
}

std::string tabelaEmXml(const TabelaExportada& tabela) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tabela nome=\"";
    escapa(s, tabela.titulo, true);
    s += "\">\n";
    for (const auto& valores : tabela.linhas) {
        s += "  <registro>\n";
        for (std::size_t c = 0; c < tabela.campos.size() && c < valores.size(); ++c) {
            s += "    <campo nome=\"";
            escapa(s, tabela.campos[c].titulo, true);
            s += "\">";
            // Element content is escaped with aspas false, so quotes stay literal.
            escapa(s, textoDoCampo(tabela.campos[c].tipo, valores[c]), false);
            s += "</campo>\n";
        }
        s += "  </registro>\n";
    }
    s += "</tabela>\n";
    return s;
}

std::string tabelaEmHtml(const TabelaExportada& tabela) {
    std::string s = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
    escapa(s, tabela.titulo, true);
    s += "</title>\n</head>\n<body>\n<table border=\"1\">\n<thead>\n<tr>";
    for (const auto& campo : tabela.campos) {
        s += "<th>";
        escapa(s, campo.titulo, true);
        s += "</th>";
    }
    s += "</tr>\n</thead>\n<tbody>\n";
    for (const auto& valores : tabela.linhas) {
        s += "<tr>";
        for (std::size_t c = 0; c < tabela.campos.size() && c < valores.size(); ++c) {
            const TipoCampo tipo = tabela.campos[c].tipo;
            // Numeric columns are aligned right.
            s += tipo == TipoCampo::Inteiro || tipo == TipoCampo::Moeda || tipo == TipoCampo::Numero
                     ? "<td style=\"text-align:right\">"
                     : "<td>";
            escapa(s, textoDoCampo(tipo, valores[c]), true);
            s += "</td>";
        }
        s += "</tr>\n";
    }
    s += "</tbody>\n</table>\n</body>\n</html>\n";
    return s;
}

// A header line of titles, then one line per row, with CRLF line ends and no trailing ';'.
std::string tabelaEmTexto(const TabelaExportada& tabela) {
    std::string s;
    for (std::size_t c = 0; c < tabela.campos.size(); ++c) {
        if (c > 0) s += ';';
        campoTexto(s, tabela.campos[c].titulo);
    }
    s += "\r\n";
    for (const auto& valores : tabela.linhas) {
        for (std::size_t c = 0; c < tabela.campos.size() && c < valores.size(); ++c) {
            if (c > 0) s += ';';
            campoTexto(s, textoDoCampo(tabela.campos[c].tipo, valores[c]));
        }
        s += "\r\n";
    }
    return s;
}

void gravaTabela(const TabelaExportada& tabela, const fs::path& arquivo, FormatoTabela formato) {
    switch (formato) {
        case FormatoTabela::Xml:
            gravaSubstituindo(arquivo, tabelaEmXml(tabela));
            return;
        case FormatoTabela::Html:
            gravaSubstituindo(arquivo, tabelaEmHtml(tabela));
            return;
        case FormatoTabela::Texto:
            gravaSubstituindo(arquivo, tabelaEmTexto(tabela));
            return;
        case FormatoTabela::Xlsx:
            // XLSX breaks out to the temporary-file path below, because libxlsxwriter writes to a
            // named file itself.
            break;
    }
    const fs::path provisorio = provisorioDe(arquivo);
    std::error_code ec;
    try {
        gravaXlsx(tabela, provisorio);
    } catch (...) {
        // On any failure the partial file is removed, ignoring ec, and the same error is rethrown.
        fs::remove(provisorio, ec);
        throw;
    }
    // The rename replaces an existing `arquivo`; if it fails, the partial file is removed and a
    // generic ErroExportacao is thrown.
    fs::rename(provisorio, arquivo, ec);
    if (ec) {
        fs::remove(provisorio, ec);
        throw ErroExportacao("Erro na exportação do arquivo " + arquivo.string());
    }
}

}  // namespace fiscora
