#pragma once
// The stored file of a filed document, found by its access key: the bytes
// the importer kept beside the exit note, the entry note or the CT-e.

#include <optional>
#include <string>

#include "db/conexao.h"

namespace fiscora {

struct XmlDocumento {
    std::string bytes;
    bool cte = false;
};

// Exit notes first, then entry notes, then CT-e; nothing when no row with
// the key holds a file.
std::optional<XmlDocumento> xmlDoDocumento(Conexao& conexao, const std::string& chave);

}  // namespace fiscora
