#pragma once
// "Criar banco de dados" of the parameters editor: a new embedded Firebird
// file with the whole schema, only where nothing can be overwritten.

#include <optional>
#include <string>

#include "core/configuracao.h"

namespace fiscora {

// Why the database the settings name cannot be created from here (another
// engine, a server path, a relative path, a missing folder, a file that
// already exists), or nullopt when it can.
std::optional<std::string> impedimentoCriacaoBanco(const ConfigDB& db);

// Creates the embedded Firebird file the settings name and builds the whole
// schema in it. A file this call created is removed again when the schema
// cannot be built. Throws (ErroBanco, std::runtime_error) with the reason;
// the text never holds the password.
void criaBancoComEstrutura(const ConfigDB& db);

}  // namespace fiscora
