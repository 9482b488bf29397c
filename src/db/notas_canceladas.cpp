/*
 * Reads, counts and empties snfetnc through the given connection: the listing and the count are
 * single queries, and the delete runs inside emTransacao.
 */
#include "db/notas_canceladas.h"

namespace fiscora {

std::vector<NotaCancelada> listaNotasCanceladas(Conexao& conexao) {
    const Resultado r = conexao.consulta(
        "SELECT nr_chave, st_nfe, dt_canc FROM snfetnc ORDER BY dt_canc, nr_chave");
    std::vector<NotaCancelada> notas;
    notas.reserve(r.linhas.size());
    for (const auto& l : r.linhas) {
        NotaCancelada n{bytesDe(l.at(0)), l.at(1), std::nullopt};
        // Any other variant in DT_CANC, a NULL among them, leaves quando empty.
        if (const auto* d = std::get_if<DataHora>(&l.at(2))) n.quando = *d;
        notas.push_back(std::move(n));
    }
    return notas;
}

bool temNotasCanceladas(Conexao& conexao) {
    return conexao.inteiro("SELECT COUNT(*) FROM snfetnc") > 0;
}

void limpaNotasCanceladas(Conexao& conexao) {
    emTransacao(conexao, [&] { conexao.executa("DELETE FROM snfetnc"); });
}

}  // namespace fiscora
