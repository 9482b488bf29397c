#pragma once
// A colour as the settings file writes it, read into a QColor: the grids
// paint their rows with such colours and the parameters editor shows them.

#include <QColor>
#include <optional>
#include <string_view>

namespace fiscora {

// A colour as the settings file writes it: a colour constant name ("clRed",
// "clSkyBlue", ...), a number ("$0000FF" or decimal, blue-green-red as the
// original program stored them), or any name or "#rrggbb" Qt knows. Empty
// or unknown: no colour.
std::optional<QColor> corDaConfiguracao(std::string_view texto);

}  // namespace fiscora
