#pragma once
// What the window's commands on a grid's rows share: the text when no row
// is focused, and a row identifier read from a grid value.

#include <cstdint>
#include <variant>

#include "db/conexao.h"

namespace fiscora {

inline constexpr const char* kNenhumSelecionado = "Nenhum registro selecionado.";

// An identifier column's value; 0 for a null.
inline std::int64_t idDe(const Valor& v) {
    return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
}

}  // namespace fiscora
