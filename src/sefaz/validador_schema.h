#pragma once
// Checking a request against the official schema before it leaves: SEFAZ
// answers a schema failure with a rejection (215) that counts against the
// misuse limits, and a message that fails here would fail there.

#include <filesystem>
#include <string_view>

namespace fiscora {

// Validates `mensagem` (one XML element, e.g. consSitNFe) against
// `pastaSchemas`/`arquivoXsd`. Returns false, having checked nothing, when
// that file does not exist; true when the message is valid. Throws ErroSoap
// (FalhaSoap::Schema) when it is not, or when the schema itself cannot be
// read. Compiled schemas are kept for the life of the process.
bool validaMensagemSchema(std::string_view mensagem, const std::filesystem::path& pastaSchemas,
                          std::string_view arquivoXsd);

}  // namespace fiscora
