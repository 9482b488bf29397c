/*
 * Lists the keys of snfetnm rows still waiting for their full document. The query filters and
 * orders the rows, and the loop below caps how many are returned.
 */
#include "db/manifesto_pendente.h"

namespace fiscora {

std::vector<std::string> notasSemDocumentoCompleto(Conexao& conexao,
                                                   std::string_view cnpjDestinatario,
                                                   std::chrono::year_month_day desde,
                                                   std::size_t limite) {
    const Resultado r = conexao.consulta(
        "SELECT nr_chave FROM snfetnm WHERE nr_cnpjd = :cnpj AND dt_proc >= :desde "
        "AND COALESCE(fg_download, 'N') = 'N' AND COALESCE(st_nfe, 0) <> 3 "
        "AND (COALESCE(fg_ciencia, 'N') = 'S' OR COALESCE(st_manifesto, 0) <> 0) "
        "ORDER BY nr_nsu, nr_chave",
        {{"cnpj", std::string(cnpjDestinatario)}, {"desde", dataHoraDoDia(desde)}});
    std::vector<std::string> chaves;
    for (const auto& linha : r.linhas) {
        // The cap applies while copying, so the query still fetches every matching row; a limite
        // of 0 returns an empty list.
        if (chaves.size() >= limite) break;
        std::string chave = bytesDe(linha.at(0));
        // Rows with an empty key are skipped and do not count toward limite.
        if (!chave.empty()) chaves.push_back(std::move(chave));
    }
    return chaves;
}

}  // namespace fiscora
