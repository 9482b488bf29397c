/*
 * Formats database values for the grid cells and parses what is typed into grid filters.
 * formataMoeda works on decimal text digit by digit, so no value passes through floating point.
 * leDataDigitada and leMoedaDigitada accept only complete, well-formed input and return nothing
 * otherwise; the filter builder turns that into no condition or an impossible one.
 */
#include "formatos.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <variant>

#include "core/digitos.h"

namespace fiscora {

std::optional<std::string> formataMoeda(std::string_view decimal) {
    if (decimal.empty()) return std::nullopt;
    bool negativo = false;
    // The sign is removed before the split, and only a leading minus marks the value negative.
    if (!decimal.empty() && (decimal.front() == '-' || decimal.front() == '+')) {
        negativo = decimal.front() == '-';
        decimal.remove_prefix(1);
    }
    const auto ponto = decimal.find('.');
    std::string inteira(decimal.substr(0, ponto));
    std::string fracao(ponto == std::string_view::npos ? std::string_view{}
                                                       : decimal.substr(ponto + 1));
    // A value such as .5 has an empty integer part, read as 0, and gives R$ 0,50. A point with no
    // digits after it is rejected below.
    if (inteira.empty()) inteira = "0";
    if (!soDigitos(inteira) || (!fracao.empty() && !soDigitos(fracao))) return std::nullopt;
    if (ponto != std::string_view::npos && fracao.empty()) return std::nullopt;

    // Padding to at least three fraction digits makes fracao[2] always exist, and that third digit
    // alone decides rounding. Trace 1234.5670: centavos is 123456, the third digit 7 applies
    // somaUm, and the grouping below gives R$ 1.234,57.
    fracao.resize(std::max<std::size_t>(fracao.size(), 3), '0');
    std::string centavos = inteira + fracao.substr(0, 2);
    if (fracao[2] >= '5') somaUm(centavos);
    const std::string parteInteira = centavos.substr(0, centavos.size() - 2);
    const std::string parteCentavos = centavos.substr(centavos.size() - 2);

    std::string agrupada;
    const auto primeiro = parteInteira.find_first_not_of('0');
    const std::string semZeros =
        primeiro == std::string::npos ? "0" : parteInteira.substr(primeiro);
    for (std::size_t i = 0; i < semZeros.size(); ++i) {
        // A point goes before each digit that has a multiple of three digits to its right, so
        // 1234567 becomes 1.234.567.
        if (i > 0 && (semZeros.size() - i) % 3 == 0) agrupada += '.';
        agrupada += semZeros[i];
    }
    // A value that rounds to zero, such as -0.001, loses its minus sign and shows R$ 0,00.
    const bool zero = semZeros == "0" && parteCentavos == "00";
    return std::string(negativo && !zero ? "-R$ " : "R$ ") + agrupada + "," + parteCentavos;
}

std::string formataDataGrade(const DataHora& d) {
    char b[16];
    // snprintf never writes past sizeof b and truncates instead when the fields are wider.
    std::snprintf(b, sizeof b, "%02d/%02d/%04d", d.dia, d.mes, d.ano);
    return b;
}

std::string formataHoraGrade(const DataHora& d) {
    return doisDigitos(d.hora) + ":" + doisDigitos(d.minuto) + ":" + doisDigitos(d.segundo);
}

std::string cnpjVisivel(std::string_view texto) {
    return texto.size() < 9 ? std::string() : std::string(texto);
}

std::string numeroNotaDaChave(std::string_view chave) {
    if (chave.size() < 34) return {};
    // Offset 25 with length 9 covers the 26th to 34th characters, so a key needs at least 34
    // characters.
    return std::string(chave.substr(25, 9));
}

std::string textoSimples(const Valor& valor) {
    if (const auto* s = std::get_if<std::string>(&valor)) return *s;
    if (const auto* n = std::get_if<std::int64_t>(&valor)) return std::to_string(*n);
    if (const auto* d = std::get_if<Decimal>(&valor)) return d->texto;
    if (const auto* b = std::get_if<Binario>(&valor)) return b->bytes;
    if (const auto* h = std::get_if<DataHora>(&valor)) return formataDataGrade(*h);
    // NULL and any alternative of Valor not tested above give an empty text.
    return {};
}

std::optional<DataHora> leDataDigitada(std::string_view texto) {
    if (texto.size() != 10 || texto[2] != '/' || texto[5] != '/') return std::nullopt;
    if (!soDigitos(texto.substr(0, 2)) || !soDigitos(texto.substr(3, 2)) ||
        !soDigitos(texto.substr(6, 4))) {
        return std::nullopt;
    }
    const int dia = std::stoi(std::string(texto.substr(0, 2)));
    const int mes = std::stoi(std::string(texto.substr(3, 2)));
    const int ano = std::stoi(std::string(texto.substr(6, 4)));
    const std::chrono::year_month_day ymd{std::chrono::year{ano},
                                          std::chrono::month{static_cast<unsigned>(mes)},
                                          std::chrono::day{static_cast<unsigned>(dia)}};
    // ymd.ok() rejects days that do not exist, such as 31/02. The time of the returned date is
    // midnight.
    if (!ymd.ok()) return std::nullopt;
    return DataHora{ano, mes, dia, 0, 0, 0};
}

std::optional<std::string> leMoedaDigitada(std::string_view texto) {
    std::string limpo;
    for (const char c : texto) {
        // Points and spaces are dropped and the comma becomes the decimal point: 1.234,5 becomes
        // 1234.5, which is the text returned.
        if (c == '.' || c == ' ') continue;  // thousands separators
        limpo += c == ',' ? '.' : c;
    }
    std::string_view resto(limpo);
    // The minus sign is only skipped for the check, not removed, so -10 comes back as -10.
    if (!resto.empty() && resto.front() == '-') resto.remove_prefix(1);
    const auto ponto = resto.find('.');
    const auto inteira = resto.substr(0, ponto);
    const auto fracao =
        ponto == std::string_view::npos ? std::string_view{} : resto.substr(ponto + 1);
    if (!soDigitos(inteira) || (ponto != std::string_view::npos && !soDigitos(fracao))) {
        return std::nullopt;
    }
    return limpo;
}

}  // namespace fiscora
