#pragma once
// When the ERP's installation folder exists on this machine, the XML schema
// files are kept in one place under it, shared by its programs.

#include <filesystem>

#include "core/configuracao.h"
#include "core/modos_execucao.h"

namespace fiscora {

inline constexpr const char* kPastaQuilvar = "/opt/quilvar";

// Creates <quilvar>/Fiscora/Schemas/{NFe,CTe,MDFe} when missing (which forces
// the copy), copies every *.xsd of the folders in use into them when forced,
// and points SCHEMA at <quilvar>/Fiscora/Schemas/ (in memory; the next save
// writes it). Does nothing when the folder does not exist or in the
// parameters program. Copy errors throw std::filesystem::filesystem_error.
void copiaSchemas(Configuracao& config, const std::filesystem::path& pastaPrograma,
                  const ModosExecucao& modos, bool force,
                  const std::filesystem::path& pastaQuilvar = kPastaQuilvar);

// The schema folder of one document family ("NFe", "CTe", "MDFe") in use:
// SCHEMA/<familia> when SCHEMA is set, otherwise <program>/<familia>/schemas.
std::filesystem::path pastaSchemas(const Configuracao& config,
                                   const std::filesystem::path& pastaPrograma, const char* familia);

}  // namespace fiscora
