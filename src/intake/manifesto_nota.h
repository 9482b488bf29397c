#pragma once
// The link between a filed NF-e and its manifest candidate in snfetnm (the
// notes SEFAZ's distribution service listed for the company), always by key.

#include <cstdint>
#include <string_view>

#include "db/conexao.h"
#include "db/notas_destinadas_banco.h"  // situacaoManifesto

namespace fiscora {

// Sets FG_DOWNLOAD and/or FG_PROC to 'S' on the candidate with this key, in a
// transaction of its own. A failure is rolled back and ignored: the note is
// filed either way. Asking for neither flag does nothing.
void marcaManifestoProcessado(Conexao& conexao, std::string_view chave, bool download,
                              bool processado);

}  // namespace fiscora
