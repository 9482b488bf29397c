/*
 * Turns query results into TabelaExportada for the writers. tabelaDoResultado keeps every column
 * and guesses each kind from the values, while tabelaDaGrade keeps a grid definition's visible
 * columns in their order, maps their kinds and converts each cell as the screen shows it.
 * textoDoCampo then renders one cell as text by its field kind.
 */
#include "output/tabela_exportada.h"

#include <algorithm>

#include "consulta/formatos.h"
#include "core/nomes.h"

namespace fiscora {
namespace {

// Grid kinds without a matching field kind, such as CNPJ, status and days to confirm, are exported
// as text.
TipoCampo tipoDaColuna(TipoColunaGrade tipo) {
    switch (tipo) {
        case TipoColunaGrade::Inteiro:
            return TipoCampo::Inteiro;
        case TipoColunaGrade::Moeda:
            return TipoCampo::Moeda;
        case TipoColunaGrade::Data:
            return TipoCampo::Data;
        case TipoColunaGrade::Hora:
            return TipoCampo::Hora;
        default:
            return TipoCampo::Texto;
    }
}

Valor valorDaColuna(const ColunaGrade& c, const Valor& v) {
    switch (c.tipo) {
        case TipoColunaGrade::Cnpj:
            // The CNPJ goes through cnpjVisivel on its plain text.
            return cnpjVisivel(textoSimples(v));
        case TipoColunaGrade::Situacao:
            // Without a status table the raw code is written as text; NULL reaches textoSituacao
            // as empty text.
            if (c.situacoes != nullptr) {
                return textoSituacao(*c.situacoes,
                                     std::holds_alternative<Nulo>(v) ? "" : textoSimples(v));
            }
            return textoSimples(v);
        case TipoColunaGrade::Texto:
        case TipoColunaGrade::DiasConfirmacao:
            // NULL stays NULL so the cell is written empty; any other value becomes its plain
            // text.
            return std::holds_alternative<Nulo>(v) ? v : Valor{textoSimples(v)};
        default:
            return v;
    }
}

}  // namespace

std::string textoDoCampo(TipoCampo tipo, const Valor& valor) {
    if (std::holds_alternative<Nulo>(valor)) return {};
    // Data and Hora format only a real DataHora; a field of those kinds holding anything else
    // falls through to its plain text.
    const auto* data = std::get_if<DataHora>(&valor);
    switch (tipo) {
        case TipoCampo::Moeda:
            // Money that formataMoeda can't format is written as it came.
            return formataMoeda(textoSimples(valor)).value_or(textoSimples(valor));
        case TipoCampo::Data:
            if (data) return formataDataGrade(*data);
            break;
        case TipoCampo::Hora:
            if (data) return formataHoraGrade(*data);
            break;
        default:
            break;
    }
    return textoSimples(valor);
}

TabelaExportada tabelaDoResultado(std::string titulo, const Resultado& resultado) {
    TabelaExportada tabela;
    tabela.titulo = std::move(titulo);
    // A column's kind comes from its first non-NULL value only; a column that is NULL in every
    // row, or whose first value is text or bytes, stays Texto. Each row is read at index c, so
    // every row must hold as many values as there are columns.
    for (std::size_t c = 0; c < resultado.colunas.size(); ++c) {
        TipoCampo tipo = TipoCampo::Texto;
        for (const auto& linha : resultado.linhas) {
            const Valor& v = linha[c];
            if (std::holds_alternative<Nulo>(v)) continue;
            if (std::holds_alternative<std::int64_t>(v)) tipo = TipoCampo::Inteiro;
            if (std::holds_alternative<Decimal>(v)) tipo = TipoCampo::Numero;
            // A time is kept on the engines' first day.
            if (const auto* d = std::get_if<DataHora>(&v)) {
                // Example: a DataHora in year 1900 makes the column Hora, one in 2024 Data.
                tipo = d->ano <= 1900 ? TipoCampo::Hora : TipoCampo::Data;
            }
            break;
        }
        tabela.campos.push_back({resultado.colunas[c], tipo});
    }
    tabela.linhas.reserve(resultado.linhas.size());
    for (const auto& linha : resultado.linhas) {
        std::vector<Valor> valores;
        valores.reserve(linha.size());
        for (const Valor& v : linha) {
            // Binary values are replaced by a Valor built from their bytes; every other value is
            // copied.
            if (const auto* b = std::get_if<Binario>(&v)) {
                valores.emplace_back(b->bytes);
            } else {
                valores.push_back(v);
            }
        }
        tabela.linhas.push_back(std::move(valores));
    }
    return tabela;
}

TabelaExportada tabelaDaGrade(const DefinicaoGrade& grade, const Resultado& resultado) {
    TabelaExportada tabela;
    tabela.titulo = grade.nome;
    std::vector<const ColunaGrade*> colunas;
    std::vector<int> indices;
    for (const auto& c : grade.colunas) {
        if (c.oculta) continue;
        // The grid column is matched to a result column by mesmoNome on its field name; when none
        // matches, the index -1 gives that column an empty Valor in every row.
        const auto it = std::find_if(resultado.colunas.begin(), resultado.colunas.end(),
                                     [&](const std::string& n) { return mesmoNome(n, c.campo); });
        // colunas, indices and campos are pushed together, so position i in each describes the
        // same visible column.
        colunas.push_back(&c);
        indices.push_back(
            it == resultado.colunas.end() ? -1 : static_cast<int>(it - resultado.colunas.begin()));
        tabela.campos.push_back({c.titulo, tipoDaColuna(c.tipo)});
    }
    tabela.linhas.reserve(resultado.linhas.size());
    for (const auto& linha : resultado.linhas) {
        std::vector<Valor> valores;
        valores.reserve(colunas.size());
        for (std::size_t i = 0; i < colunas.size(); ++i) {
            const Valor bruto =
                indices[i] < 0 ? Valor{} : linha[static_cast<std::size_t>(indices[i])];
            valores.push_back(valorDaColuna(*colunas[i], bruto));
        }
        tabela.linhas.push_back(std::move(valores));
    }
    return tabela;
}

}  // namespace fiscora
