#pragma once
// Exported files never take the place of a file that is already there: one
// written earlier by the user, by another export or by this one for another
// document. A taken name gets the first free numbered one ("x (1).xml"), as
// the archives do with their entries. A name that already holds the very
// same bytes is the same document exported before: it is left as it is and
// counts as written, so exporting a period again adds no copies.

#include <filesystem>
#include <string_view>

#include "output/erro_exportacao.h"

namespace fiscora {

// Writes `bytes` under `destino`, or under its first free numbered name,
// creating the folders; returns the path written (or the one that already
// held these bytes). The file appears whole or
// not at all (written beside it, then linked in under a name nobody holds).
// Throws ErroGravacao with the system's reason.
std::filesystem::path gravaComNomeLivre(const std::filesystem::path& destino,
                                        std::string_view bytes);

}  // namespace fiscora
