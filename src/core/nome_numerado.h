#pragma once
// The name a file or an archive entry takes when its own is taken, the one
// rule for extracted files, mail attachments and exported documents.

#include <filesystem>
#include <string>

namespace fiscora {

// "nota (2).xml" for "nota.xml" and 2 (the file name only).
std::string nomeNumerado(const std::filesystem::path& nome, unsigned numero);

}  // namespace fiscora
