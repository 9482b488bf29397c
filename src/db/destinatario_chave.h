#pragma once
// Which company a document key belongs to on this database: the recipient
// recorded for it, which is the company that manifests it. Both the command
// line and the desktop ask this before sending a manifestation for a key
// typed by hand.

#include <optional>
#include <string>
#include <string_view>

#include "db/conexao.h"

namespace fiscora {

// The CNPJ of the recipient of the key's first manifest row (snfetnm, by
// row id), else of its incoming note (snfetne); none when neither names one.
// Throws ErroBanco.
std::optional<std::string> destinatarioDaChave(Conexao& conexao, std::string_view chave);

}  // namespace fiscora
