#pragma once
// The words and forms in which the three engines differ inside the
// statements this program builds (row limits, case-blind containment, casts,
// where NULL sorts), one dialect per engine held as data: the code that
// builds a statement asks the dialect instead of testing the engine.

#include <string>
#include <string_view>

#include "db/tipo_banco.h"

namespace fiscora {

// The words of the engines' reading queries (MontaSQL).
struct PalavrasSQL {
    std::string_view castDataHora;   // target of a cast to date and time
    std::string_view primeiraLinha;  // written right after SELECT in a sub-select; empty on Oracle
    std::string_view castInteiro;    // target of a cast to integer
};

// A condition on a bound text and the value to bind for it.
struct CondicaoTexto {
    std::string sql;
    std::string valor;
};

struct Dialeto {
    TipoBanco tipo;
    PalavrasSQL palavras;
    std::string_view tipoTexto;       // a variable-length text type, without its length
    std::string_view antesDoLimite;   // the last clause of a statement reading at most n rows,
    std::string_view depoisDoLimite;  // around the bound n
    std::string_view containing;      // the engine's case-blind "contains"; empty: none
    // What follows an ascending (descending) ORDER BY term so that NULL
    // sorts first (last); empty where the engine does so by itself.
    std::string_view nulosPrimeiro;
    std::string_view nulosUltimo;

    // The clause that ends a statement reading at most `parametro` rows
    // (a ":name" placeholder), after its ORDER BY.
    std::string limiteLinhas(std::string_view parametro) const;
    // `expressao` cast to text of at most `tamanho` characters.
    std::string comoTexto(std::string_view expressao, int tamanho) const;
    // `expressao` contains `texto`, case-blind (ASCII letters), bound as
    // `parametro`; wildcards in the text match only themselves.
    CondicaoTexto contemSemCaixa(std::string_view expressao, std::string_view parametro,
                                 std::string_view texto) const;
    // What follows an ORDER BY term so that NULL sorts below every value:
    // first ascending, last descending.
    std::string_view nulosAbaixo(bool decrescente) const {
        return decrescente ? nulosUltimo : nulosPrimeiro;
    }
};

const Dialeto& dialeto(TipoBanco tipo);

// LIKE's escape clause, and a text with its wildcards escaped for it.
inline constexpr std::string_view kEscapeLike = " ESCAPE '\\'";
std::string escapaCuringas(std::string_view texto);

}  // namespace fiscora
