/*
 * Holds one constant dialect for each engine and returns it by reference for a TipoBanco, so a
 * caller may keep the reference. The methods build statement fragments from the dialect's words.
 * contemSemCaixa uses CONTAINING where the dialect has it. Otherwise it builds an upper-cased LIKE
 * whose bound value is escaped by escapaCuringas and wrapped in percent signs.
 */
#include "db/dialeto.h"

#include "core/texto.h"

namespace fiscora {
namespace {

// The limit here is "ROWS :n" with nothing after it, and the non-empty CONTAINING sends
// contemSemCaixa down its first branch.
constexpr Dialeto kFirebird{
    TipoBanco::Firebird,
    {"TIMESTAMP", " first 1 ", "INTEGER"},
    "VARCHAR",
    "ROWS ",
    "",
    "CONTAINING",
    " NULLS FIRST",
    " NULLS LAST",
};

// SQL Server knows no NULLS clause; it puts NULL first ascending and last
// descending by itself.
constexpr Dialeto kSqlServer{
    TipoBanco::SqlServer,
    {"DATETIME", " top(1) ", "INTEGER"},
    "VARCHAR",
    "OFFSET 0 ROWS FETCH NEXT ",
    " ROWS ONLY",
    "",
    "",
    "",
};

// The empty CONTAINING sends contemSemCaixa to the LIKE form.
constexpr Dialeto kOracle{
    TipoBanco::Oracle, {"TIMESTAMP(0)", "", "number(9)"},
    "VARCHAR2",        "OFFSET 0 ROWS FETCH NEXT ",
    " ROWS ONLY",      "",
    " NULLS FIRST",    " NULLS LAST",
};

}  // namespace

// Any value other than SqlServer or Oracle falls through to the Firebird dialect; the Firebird
// case only breaks to share that return.
const Dialeto& dialeto(TipoBanco tipo) {
    switch (tipo) {
        case TipoBanco::SqlServer:
            return kSqlServer;
        case TipoBanco::Oracle:
            return kOracle;
        case TipoBanco::Firebird:
            break;
    }
    return kFirebird;
}

// For example, ":n" gives "OFFSET 0 ROWS FETCH NEXT :n ROWS ONLY" on SQL Server and "ROWS :n" on
// Firebird.
std::string Dialeto::limiteLinhas(std::string_view parametro) const {
    return std::string(antesDoLimite).append(parametro).append(depoisDoLimite);
}

// For example, ("x", 20) on Oracle gives "CAST(x AS VARCHAR2(20))".
std::string Dialeto::comoTexto(std::string_view expressao, int tamanho) const {
    return "CAST(" + std::string(expressao) + " AS " + std::string(tipoTexto) + "(" +
           std::to_string(tamanho) + "))";
}

CondicaoTexto Dialeto::contemSemCaixa(std::string_view expressao, std::string_view parametro,
                                      std::string_view texto) const {
    const std::string lado(expressao);
    const std::string marcador = ":" + std::string(parametro);
    // CONTAINING ignores case and takes the text as it is, no wildcard.
    if (!containing.empty()) {
        return {lado + " " + std::string(containing) + " " + marcador, std::string(texto)};
    }
    // Both sides are upper-cased, and the text is escaped before the percent signs are added, so
    // "50%" binds as "%50\%%".
    return {"UPPER(" + lado + ") LIKE " + marcador + std::string(kEscapeLike),
            "%" + escapaCuringas(maiusculas(texto)) + "%"};
}

// The backslash is escaped too because it is the escape character kEscapeLike declares; "a_b"
// becomes "a\_b".
std::string escapaCuringas(std::string_view texto) {
    std::string p;
    p.reserve(texto.size());
    for (const char c : texto) {
        if (c == '%' || c == '_' || c == '\\') p += '\\';
        p += c;
    }
    return p;
}

}  // namespace fiscora
