// The recipient of a key, from the manifest rows first and the incoming
// notes after.
#include "db/destinatario_chave.h"

namespace fiscora {

std::optional<std::string> destinatarioDaChave(Conexao& conexao, std::string_view chave) {
    // Only the first row of each store counts: the manifest row the
    // distribution recorded first is the one the company answers for.
    for (const char* sql : {"SELECT nr_cnpjd FROM snfetnm WHERE nr_chave = :c ORDER BY id_nota",
                            "SELECT nr_cnpjd FROM snfetne WHERE nr_chave = :c"}) {
        const Resultado r = conexao.consulta(sql, {{"c", std::string(chave)}});
        if (r.linhas.empty()) continue;
        std::string cnpj = bytesDe(r.linhas[0][0]);
        if (!cnpj.empty()) return cnpj;
    }
    return std::nullopt;
}

}  // namespace fiscora
