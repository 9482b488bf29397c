#pragma once
#include <string>

#include "db/valor.h"

namespace fiscora::cons {

// A value as one field of a tab-separated line: dates as dd/mm/yyyy (or
// hh:mm:ss for a time), texts and blobs as their bytes with tabs and line
// breaks turned into blanks, NULL as nothing.
std::string textoDoValor(const Valor& valor, bool soHora = false);

}  // namespace fiscora::cons
