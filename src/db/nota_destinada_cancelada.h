#pragma once
// The mark the importers leave on the manifest rows (snfetnm) of a note
// they learn is cancelled: a cancellation event filed, or a note whose
// consultation answered 101 or 151. The manifest grid then shows it
// cancelled without asking SEFAZ again.

#include <string>

#include "db/conexao.h"

namespace fiscora {

// ST_NFE 3 on every manifest row of the key. Throws ErroBanco.
void marcaNotaDestinadaCancelada(Conexao& conexao, const std::string& chave);

}  // namespace fiscora
