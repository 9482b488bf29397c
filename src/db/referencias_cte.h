#pragma once
// The notes a CT-e carries (table snfetctn), read through the store's
// referenced-notes statement for a range of CT-e identifiers, each CT-e's
// notes in their sequence.

#include <cstdint>
#include <string>
#include <vector>

#include "db/conexao.h"

namespace fiscora {

struct ReferenciaCTe {
    std::int64_t idCt = 0;
    Valor sqNota;       // SQ_NOTA
    Valor idNota;       // ID_NOTA: the filed note, NULL when it is not on file
    Valor tpNota;       // TP_NOTA: "E" entry, "S" exit, NULL when not on file
    std::string chave;  // NR_CHAVE as written in the CT-e
};

// The notes of the CT-e whose ID_CT lies from `primeiro` to `ultimo`,
// ordered by ID_CT and SQ_NOTA. Throws ErroBanco.
std::vector<ReferenciaCTe> leReferenciasCTe(Conexao& conexao, std::int64_t primeiro,
                                            std::int64_t ultimo);

}  // namespace fiscora
