#pragma once
// The manifest state an incoming note shows (snfetne.ST_MANIFESTO), set by
// key or by row once SEFAZ registered a manifestation for it, whichever
// front end sent it, and the incoming notes a manifestation is sent for.

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/conexao.h"
#include "db/notas_destinadas_banco.h"

namespace fiscora {

// ST_MANIFESTO of the incoming notes of `chave` becomes `codigo`, in a unit
// of work of its own. Returns how many notes changed: 0 when the key is not
// among the incoming notes. Throws ErroBanco, the notes left as they were.
long long gravaManifestoNotaEntrada(Conexao& conexao, std::string_view chave, int codigo);

// ST_MANIFESTO of the incoming note `idNota` becomes `codigo`, in a unit of
// work of its own. Throws ErroBanco, the note left as it was.
void gravaManifestoNotaEntradaPorId(Conexao& conexao, std::int64_t idNota, int codigo);

// Key and recipient of the incoming note `idNota`; nullopt without it.
// Throws ErroBanco.
std::optional<ChaveDestinatario> chaveDaNotaEntrada(Conexao& conexao, std::int64_t idNota);

// Whether an incoming note of this key is on file for this recipient.
// Throws ErroBanco.
bool temNotaEntrada(Conexao& conexao, std::string_view chave, std::string_view cnpjDestinatario);

}  // namespace fiscora
