#pragma once
// The stored file of a filed document, found by its access key: the bytes
// the importer kept beside the exit note, the entry note or the CT-e; and
// the document itself, for an export that names its files.

#include <cstdint>
#include <optional>
#include <string>

#include "db/acervo.h"
#include "db/conexao.h"

namespace fiscora {

struct XmlDocumento {
    std::string bytes;
    bool cte = false;
};

// Exit notes first, then entry notes, then CT-e; nothing when no row with
// the key holds a file.
std::optional<XmlDocumento> xmlDoDocumento(Conexao& conexao, const std::string& chave);

struct DocumentoDaChave {
    Acervo acervo;
    std::int64_t id = 0;  // ID_NOTA or ID_CT
};

// The same order: exit notes, entry notes, CT-e; nothing when none has the key.
std::optional<DocumentoDaChave> documentoDaChave(Conexao& conexao, const std::string& chave);

}  // namespace fiscora
