// Row counts of the schema's tables.
#include "db/contagem_registros.h"

#include <string>

#include "db/esquema.h"

namespace fiscora {

std::int64_t contaRegistros(Conexao& conexao, std::string_view tabela) {
    // The name is pasted into the SQL text, so only names that procuraTabela finds in the schema
    // are accepted.
    if (procuraTabela(tabela) == nullptr) {
        throw ErroBanco("tabela fora do esquema: " + std::string(tabela));
    }
    return emTransacao(
        conexao, [&] { return conexao.inteiro("SELECT COUNT(*) FROM " + std::string(tabela)); });
}

}  // namespace fiscora
