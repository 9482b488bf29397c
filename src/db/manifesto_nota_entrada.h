#pragma once
// The manifest state an incoming note shows (snfetne.ST_MANIFESTO), set by
// key once SEFAZ registered a manifestation for it, whichever front end
// sent it.

#include <string_view>

#include "db/conexao.h"

namespace fiscora {

// ST_MANIFESTO of the incoming notes of `chave` becomes `codigo`, in a unit
// of work of its own. Returns how many notes changed: 0 when the key is not
// among the incoming notes. Throws ErroBanco, the notes left as they were.
long long gravaManifestoNotaEntrada(Conexao& conexao, std::string_view chave, int codigo);

}  // namespace fiscora
