/*
 * Runs one query per pick list on the given connection and returns its whole result, unpaged.
 */
#include "listas_pesquisa.h"

#include "db/monta_sql.h"

namespace fiscora {

Resultado listaPartes(Conexao& conexao) {
    return conexao.consulta(
        "select distinct nr_cnpj CNPJ, nm_entidade NOME from snfete order by nm_entidade");
}

Resultado listaCidades(Conexao& conexao) {
    return conexao.consulta(SQLCidades());
}

}  // namespace fiscora
