#pragma once
// Values that travel between the program and the database: bound as
// parameters and read back from result rows. Money and quantities are exact
// decimals carried as text ("1234.5600"), never binary floating point.

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

namespace fiscora {

struct Nulo {
    bool operator==(const Nulo&) const = default;
};

// An exact decimal: optional '-', digits, optional '.' and digits.
struct Decimal {
    std::string texto;
    bool operator==(const Decimal&) const = default;
};

// Date and time of day, no time zone (the engines' TIMESTAMP/DATETIME/TIME).
struct DataHora {
    int ano = 1900, mes = 1, dia = 1, hora = 0, minuto = 0, segundo = 0;
    bool operator==(const DataHora&) const = default;
    auto operator<=>(const DataHora&) const = default;
};

// The start (or a given time) of a calendar day.
inline DataHora dataHoraDoDia(std::chrono::year_month_day dia, int hora = 0, int minuto = 0,
                              int segundo = 0) {
    return DataHora{static_cast<int>(dia.year()),
                    static_cast<int>(static_cast<unsigned>(dia.month())),
                    static_cast<int>(static_cast<unsigned>(dia.day())),
                    hora,
                    minuto,
                    segundo};
}

// Raw bytes of a binary column (the XML files, DANFE, ...).
struct Binario {
    std::string bytes;
    bool operator==(const Binario&) const = default;
};

using Valor = std::variant<Nulo, std::int64_t, std::string, Decimal, DataHora, Binario>;

// An integer column's value; 0 for NULL or any other kind.
inline std::int64_t inteiroDe(const Valor& v) {
    if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
    return 0;
}

// The bytes of a text or binary column (Firebird reads text blobs as
// binary); empty for NULL or any other kind.
inline std::string bytesDe(const Valor& v) {
    if (const auto* b = std::get_if<Binario>(&v)) return b->bytes;
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
}

}  // namespace fiscora
