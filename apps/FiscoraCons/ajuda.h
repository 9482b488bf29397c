#pragma once
// The help of FiscoraCons, written from the commands' declarations.

#include <iosfwd>

#include "comando.h"

namespace fiscora::cons {

// The program's usage, its options and one entry per command.
void ajudaGeral(std::ostream& out);

// A command's usage line, summary, text and options.
void ajudaComando(const Comando& c, std::ostream& out);

}  // namespace fiscora::cons
