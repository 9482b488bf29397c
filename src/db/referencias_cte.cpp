/*
 * Appends an inclusive ID_CT range and an ordering by ID_CT then SQ_NOTA to the engine's
 * referenced-notes statement, and copies each row into a ReferenciaCTe, with SQ_NOTA, ID_NOTA and
 * TP_NOTA kept as raw values.
 */
#include "db/referencias_cte.h"

#include "db/monta_sql.h"

namespace fiscora {

std::vector<ReferenciaCTe> leReferenciasCTe(Conexao& conexao, std::int64_t primeiro,
                                            std::int64_t ultimo) {
    const Resultado r = conexao.consulta(
        montaSqlReferenciasCTe(conexao.tipo()) +
            "\nWHERE snfetctn.id_ct >= :ct_primeiro\n  AND snfetctn.id_ct <= :ct_ultimo"
            "\nORDER BY snfetctn.id_ct, snfetctn.sq_nota",
        {{"ct_primeiro", primeiro}, {"ct_ultimo", ultimo}});
    const auto id = r.coluna("ID_CT");
    const auto sequencia = r.coluna("SQ_NOTA");
    const auto nota = r.coluna("ID_NOTA");
    const auto tipo = r.coluna("TP_NOTA");
    const auto chave = r.coluna("NR_CHAVE");
    std::vector<ReferenciaCTe> referencias;
    referencias.reserve(r.linhas.size());
    for (const auto& l : r.linhas) {
        const auto* idCt = std::get_if<std::int64_t>(&l.at(id));
        // A row whose ID_CT is not an integer (NULL or another kind) is skipped, so the result can
        // be shorter than the rows read.
        if (idCt == nullptr) continue;
        referencias.push_back(
            {*idCt, l.at(sequencia), l.at(nota), l.at(tipo), bytesDe(l.at(chave))});
    }
    return referencias;
}

}  // namespace fiscora
