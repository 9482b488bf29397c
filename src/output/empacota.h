#pragma once
// Packing an export into one archive. libarchive writes zip and 7z; no free
// library writes RAR, so a RAR name is refused rather than given a zip.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fiscora {

enum class FormatoPacote { Zip, SeteZip };

// The format an archive name asks for by its extension (".zip", ".7z", any
// case); nothing for any other.
std::optional<FormatoPacote> formatoPelaExtensao(const std::filesystem::path& arquivo);

// Packs every regular file below `pasta` (its sub-folders as the entries'
// folders, "/"-separated, in name order) into `arquivo`, written beside
// its name and renamed over it only when complete. Throws ErroExportacao.
void empacotaPasta(const std::filesystem::path& pasta, const std::filesystem::path& arquivo,
                   FormatoPacote formato);

// The entry names of an archive in order (for callers that check one).
// Throws ErroExportacao when it cannot be read.
std::vector<std::string> entradasDoPacote(const std::filesystem::path& arquivo);

}  // namespace fiscora
