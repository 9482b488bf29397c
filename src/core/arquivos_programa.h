#pragma once
// The files that must lie beside the programs for them to start.

#include <filesystem>
#include <string>

namespace fiscora {

inline constexpr const char* kProgramas[] = {"FiscoraP", "FiscoraTA", "FiscoraT", "FiscoraCons"};
inline constexpr const char* kArquivoIni = "kvoDEdA.ini";

// Checks, in order: the four programs, kvoDEdA.ini, and the three schema
// patterns (under `schema` when it is not empty, otherwise the schemas folders
// under the program folder). Returns false when anything is missing and puts
// the last missing path or pattern, in that order, into `faltando`.
bool verificaArquivos(const std::filesystem::path& pastaPrograma, const std::string& schema,
                      std::string& faltando);

}  // namespace fiscora
