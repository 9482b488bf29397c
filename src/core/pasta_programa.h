#pragma once
#include <filesystem>

namespace fiscora {

// The folder of the running executable (every file beside the program is
// addressed through it). Falls back to the folder of argv[0].
std::filesystem::path pastaDoPrograma(const char* argv0);

}  // namespace fiscora
