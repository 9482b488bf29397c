#pragma once
// The pick lists of the search bar: the parties offered as issuer and
// recipient, and the cities offered on the entities page.

#include "db/conexao.h"

namespace fiscora {

// Every party as CNPJ and NOME, by name. Throws ErroBanco.
Resultado listaPartes(Conexao& conexao);

// Every city of the parties as DS_CIDADE (upper case) and CD_UF, either
// empty rather than NULL. Throws ErroBanco.
Resultado listaCidades(Conexao& conexao);

}  // namespace fiscora
