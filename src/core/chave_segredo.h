#pragma once
// Where the encoder's key comes from. Every program of one installation must
// use the same key, so it lives beside the programs: the first line of the
// file "kvoDEdA.chave" in the program folder. Without that file the key is the
// installation default below, which older installations share.

#include <filesystem>
#include <string>
#include <string_view>

namespace fiscora {

inline constexpr std::string_view kArquivoChave = "kvoDEdA.chave";
inline constexpr std::string_view kChavePadrao = "Kv0#dEa";

// Throws std::runtime_error (naming the file) when the file exists but cannot
// be read or holds no valid key.
std::string carregaChaveSegredo(const std::filesystem::path& pastaPrograma);

}  // namespace fiscora
