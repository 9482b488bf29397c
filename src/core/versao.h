#pragma once
#include <string>
#include <string_view>

namespace fiscora {

// The programs' file version: "major.minor.release", and ".build" when asked.
std::string versaoExe(bool comBuild = false);

// The product's web address, as the build was configured
// (FISCORA_ENDERECO_PRODUTO): the printouts' system line, the mail bodies.
std::string_view enderecoProduto();

}  // namespace fiscora
