#pragma once
#include <string>

namespace fiscora {

// The programs' file version: "major.minor.release", and ".build" when asked.
std::string VersaoExe(bool comBuild = false);

}  // namespace fiscora
