#pragma once
// The statements behind a grid: the store's list statement, the conditions
// of the search filters and of the grid's filter row (every typed value a
// bound parameter), read one page at a time after the last key seen, plus
// one aggregate for the row count and the footer sum, and one more for the
// groups of a grouped grid. No Qt here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/conexao.h"
#include "db/tipo_banco.h"

namespace fiscora {

struct CondicaoSQL {
    std::string sql;  // a boolean expression with ":name" placeholders
    Parametros parametros;
};

enum class ModoLike { Prefixo, Contem };

// The LIKE pattern for typed text: wildcards in the text match only
// themselves (escaped with '\').
std::string padraoLike(std::string_view texto, ModoLike modo);

// `expressao` LIKE the typed text, escape clause included; `maiusculas`
// compares upper-cased (the filter row is case-blind).
CondicaoSQL condicaoLike(std::string_view expressao, std::string_view parametro,
                         std::string_view texto, ModoLike modo, bool maiusculas = false);

// A further part of a key made of several columns (the messages' date,
// time and sequence): the expression and its column in the result.
struct ParteChave {
    std::string expressao;
    std::string campo;
};

// A column the rows are sorted by ahead of the key, which then only breaks
// ties: its expression, its column in the result and the direction. NULL
// sorts below every value on every engine.
struct OrdemGrade {
    std::string expressao;
    std::string campo;
    bool decrescente = false;
};

struct ConsultaGrade {
    std::string base;        // the list statement, ending after its joins
    std::string chave;       // ordered expression the pages follow ("snfetne.id_nota")
    std::string campoChave;  // its column in the result ("ID_NOTA")
    // The rest of the key when `chave` alone is not unique; none NULL.
    std::vector<ParteChave> restoDaChave;
    std::string soma;  // expression summed for the footer; empty: none
    std::vector<CondicaoSQL> condicoes;
    std::optional<OrdemGrade> ordem;  // none: the key's order

    // One page: rows after the last row read (none: from the first) in the
    // order of `ordem` and the key. With an order, whether the last row's
    // value of its column was NULL changes the statement. `sentido` reads
    // the rows the other way, last first: the rows before a row read (none:
    // from the last row); `comSalto` leaves out the first rows it reads, as
    // many as :qt_salto says (a page by its position).
    enum class Sentido { Direto, Inverso };
    std::string sqlPagina(TipoBanco tipo, bool depoisDaChave, bool ordemNula = false,
                          Sentido sentido = Sentido::Direto, bool comSalto = false) const;
    // `ultimaChave`: the last row's values of the whole key, in key order;
    // empty from the first row. `ultimaOrdem`: its value of the order's
    // column (none without an order or when it was NULL). `salto`: the rows
    // left out of a page read with comSalto.
    Parametros parametrosPagina(const std::vector<Valor>& ultimaChave, int tamanho,
                                const Valor* ultimaOrdem = nullptr,
                                std::optional<std::int64_t> salto = std::nullopt) const;

    // COUNT(*) as QT_LINHAS and, with `soma`, SUM as VR_SOMA, over the same
    // rows; the list statement's select list is left out.
    std::string sqlTotais() const;
    Parametros parametros() const;

    // One row per distinct value of `expressao` over the same rows: the value
    // as VL_GRUPO, COUNT(*) as QT_LINHAS and, with `soma`, SUM as VR_SOMA;
    // in the order of the values, the NULL group first on every engine.
    // Takes the same parameters().
    std::string sqlGrupos(const std::string& expressao, TipoBanco tipo) const;
    // The same search narrowed to one group: `expressao` equal to the bound
    // value, or IS NULL for the NULL group.
    ConsultaGrade doGrupo(const std::string& expressao, const Valor& valor) const;
};

// A SUM as the engines return it (an exact decimal, an integer, or NULL over
// no rows) as an exact decimal.
Decimal decimalDaSoma(const Valor& soma);
// An integer column as the engines return it (an integer, or an exact
// decimal such as Oracle's NUMBER, read up to its first non-digit); nothing
// for NULL, other kinds or text that does not start with a number.
std::optional<std::int64_t> inteiroDoValor(const Valor& valor);
// A COUNT as the engines return it; 0 when it cannot be read.
std::int64_t contagemDe(const Valor& contagem);

}  // namespace fiscora
