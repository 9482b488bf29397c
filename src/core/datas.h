#pragma once
// Dates as the settings and messages write them: "dd/mm/yyyy".

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace fiscora {

std::optional<std::chrono::year_month_day> leData(std::string_view texto);
std::string formataData(std::chrono::year_month_day data);
// Today on this machine's clock and time zone.
std::chrono::year_month_day hoje();
// The local day of a moment.
std::chrono::year_month_day diaLocal(std::chrono::system_clock::time_point instante);

}  // namespace fiscora
