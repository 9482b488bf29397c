/*
 * Turns the text typed into one grid column's filter cell into an optional SQL condition, with the
 * match chosen by the column's type: case-blind containment for text and CNPJ, containment of
 * digits for integers, and equality for money, dates and status names. The input is trimmed first.
 * No condition means the filter is lifted, while the fixed condition 1 = 0 stands for text that no
 * value of the column can equal, which leaves the grid with no rows.
 */
#include "filtro_coluna.h"

#include <cctype>

#include "core/digitos.h"
#include "db/dialeto.h"
#include "formatos.h"

namespace fiscora {
namespace {

// Matches no row. It is returned instead of nullopt so that an impossible value empties the grid
// rather than lifting the filter.
const CondicaoSQL kNenhuma{"1 = 0", {}};

std::string_view aparado(std::string_view t) {
    // The cast to unsigned char keeps isspace defined for bytes above 127.
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front())) != 0)
        t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back())) != 0)
        t.remove_suffix(1);
    return t;
}

CondicaoSQL contem(const ColunaGrade& coluna, std::string_view texto, TipoBanco tipo,
                   const std::string& parametro) {
    // The dialect writes the SQL and may reshape the text, and the value it gives back is what
    // gets bound under parametro.
    CondicaoTexto c = dialeto(tipo).contemSemCaixa(coluna.expressao, parametro, texto);
    return {std::move(c.sql), {{parametro, std::move(c.valor)}}};
}

}  // namespace

std::optional<CondicaoSQL> condicaoFiltro(const ColunaGrade& coluna, std::string_view texto,
                                          TipoBanco tipo, const std::string& parametro) {
    texto = aparado(texto);
    if (texto.empty() || coluna.expressao.empty()) return std::nullopt;
    switch (coluna.tipo) {
        case TipoColunaGrade::Texto:
        case TipoColunaGrade::Cnpj:
            return contem(coluna, texto, tipo, parametro);
        case TipoColunaGrade::Inteiro: {
            // Letters in a number column can match nothing. Digits such as 12 match 12, 312 or
            // 1205 through the column written as text.
            if (!soDigitos(texto)) return kNenhuma;
            return condicaoLike(dialeto(tipo).comoTexto(coluna.expressao, 20), parametro, texto,
                                ModoLike::Contem);
        }
        case TipoColunaGrade::Moeda: {
            const auto valor = leMoedaDigitada(texto);
            if (!valor) return kNenhuma;
            return CondicaoSQL{coluna.expressao + " = :" + parametro,
                               {{parametro, Decimal{*valor}}}};
        }
        case TipoColunaGrade::Data: {
            const auto data = leDataDigitada(texto);
            // An unfinished date such as 12/03 gives no condition rather than an empty grid, so
            // the rows stay while the user types.
            if (!data) return std::nullopt;
            return CondicaoSQL{coluna.expressao + " = :" + parametro, {{parametro, *data}}};
        }
        case TipoColunaGrade::Situacao: {
            if (coluna.situacoes == nullptr) return std::nullopt;
            for (const auto& [codigo, nome] : *coluna.situacoes) {
                if (nome != texto) continue;
                // The ST_ columns hold numbers; the others one-letter texts.
                Valor v = codigo;
                // Codes of columns whose campo begins with ST_ are bound as integers, and the
                // others as the code text.
                if (coluna.campo.rfind("ST_", 0) == 0)
                    v = static_cast<std::int64_t>(std::stoll(codigo));
                return CondicaoSQL{coluna.expressao + " = :" + parametro, {{parametro, v}}};
            }
            return kNenhuma;
        }
        case TipoColunaGrade::Hora:
        case TipoColunaGrade::DiasConfirmacao:
            break;
    }
    return std::nullopt;
}

}  // namespace fiscora
