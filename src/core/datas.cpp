/*
 * Reads and writes "dd/mm/yyyy" dates and finds the local calendar day of a moment.
 */
#include "datas.h"

#include <fmt/format.h>

#include <charconv>
#include <ctime>

namespace fiscora {

// Parses exactly three decimal integers separated by '/', in day, month, year order, with nothing
// before, between or after them. "1/2/2024" reads as 1 February 2024, while "01/02/2024 " or
// "01-02-2024" give nullopt.
std::optional<std::chrono::year_month_day> leData(std::string_view texto) {
    int partes[3] = {0, 0, 0};
    const char* p = texto.data();
    const char* fim = texto.data() + texto.size();
    for (int i = 0; i < 3; ++i) {
        const auto [prox, erro] = std::from_chars(p, fim, partes[i]);
        if (erro != std::errc() || prox == p) return std::nullopt;
        p = prox;
        if (i < 2) {
            if (p == fim || *p != '/') return std::nullopt;
            ++p;
        }
    }
    if (p != fim) return std::nullopt;
    const std::chrono::year_month_day data{std::chrono::year{partes[2]},
                                           std::chrono::month{static_cast<unsigned>(partes[1])},
                                           std::chrono::day{static_cast<unsigned>(partes[0])}};
    // Rejects impossible dates such as 31/04/2024, 29/02/2023 or month 13.
    if (!data.ok()) return std::nullopt;
    return data;
}

std::string formataData(std::chrono::year_month_day data) {
    // Pads each field to its width: 5 March 2024 gives "05/03/2024".
    return fmt::format("{:02}/{:02}/{:04}", static_cast<unsigned>(data.day()),
                       static_cast<unsigned>(data.month()), static_cast<int>(data.year()));
}

std::chrono::year_month_day diaLocal(std::chrono::system_clock::time_point instante) {
    const std::time_t t = std::chrono::system_clock::to_time_t(instante);
    std::tm local{};
    // localtime_r applies this machine's time zone, so near midnight the day may differ from the
    // UTC day.
    localtime_r(&t, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the added 1900 and 1.
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

std::chrono::year_month_day hoje() {
    return diaLocal(std::chrono::system_clock::now());
}

}  // namespace fiscora
