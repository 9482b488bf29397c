#pragma once
// The period filter the log and message pages search and delete by: both
// ends included, bound as :dt_inicial and :dt_final.

#include <string>
#include <string_view>

#include "db/conexao.h"

namespace fiscora {

inline Parametros periodo(const DataHora& inicio, const DataHora& fim) {
    return {{"dt_inicial", inicio}, {"dt_final", fim}};
}

}  // namespace fiscora
