#pragma once
// The files of an outgoing message taken straight from the store: the XML
// of each access key written into DirTemp + "email", which the send
// empties afterwards. (The document export will take this place for
// its naming and PDFs.)

#include <filesystem>
#include <string>
#include <vector>

#include "db/conexao.h"

namespace fiscora {

struct AnexosEnvio {
    std::vector<std::filesystem::path> arquivos;
    std::vector<std::string> ausentes;  // keys with no stored file
    bool todosCTe = false;              // every file is a CT-e: the CT-e subject
};

// Writes "<key>-nfe.xml" or "<key>-cte.xml" per key into `pasta` (created).
// Throws std::runtime_error when a file cannot be written.
AnexosEnvio escreveAnexosDasChaves(Conexao& conexao, const std::vector<std::string>& chaves,
                                   const std::filesystem::path& pasta);

}  // namespace fiscora
