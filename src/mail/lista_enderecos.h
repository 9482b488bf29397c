#pragma once
// The address book of outgoing mail: "kvoDEdA.mls" beside the programs, one
// address per line in list order; a missing file is an empty book.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fiscora {

inline constexpr std::string_view kArquivoEnderecos = "kvoDEdA.mls";

std::vector<std::string> carregaEnderecos(const std::filesystem::path& arquivo);
// Writes the whole book (to a temporary name, renamed when complete).
// Throws std::runtime_error when it cannot be written.
void gravaEnderecos(const std::filesystem::path& arquivo,
                    const std::vector<std::string>& enderecos);
// Adds `endereco` (trimmed) unless it is empty or already listed in any
// letter case; returns whether it was added.
bool adicionaEndereco(std::vector<std::string>& enderecos, std::string_view endereco);

}  // namespace fiscora
