// Reading a colour as the settings file writes it.

#include "cor_configuracao.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <utility>

namespace fiscora {
namespace {

// The colour constants the original settings files hold, as red-green-blue.
const std::pair<const char*, unsigned> kConstantes[] = {
    {"clblack", 0x000000},  {"clmaroon", 0x800000},     {"clgreen", 0x008000},
    {"clolive", 0x808000},  {"clnavy", 0x000080},       {"clpurple", 0x800080},
    {"clteal", 0x008080},   {"clgray", 0x808080},       {"clsilver", 0xC0C0C0},
    {"clred", 0xFF0000},    {"cllime", 0x00FF00},       {"clyellow", 0xFFFF00},
    {"clblue", 0x0000FF},   {"clfuchsia", 0xFF00FF},    {"claqua", 0x00FFFF},
    {"clwhite", 0xFFFFFF},  {"clmoneygreen", 0xC0DCC0}, {"clskyblue", 0xA6CAF0},
    {"clcream", 0xFFFBF0},  {"clmedgray", 0xA0A0A4},    {"clltgray", 0xC0C0C0},
    {"cldkgray", 0x808080},
};

std::optional<QColor> deBgr(unsigned long long valor) {
    // Red is read from the low byte: "$FF0000" gives 0xFF0000, which is red 0, green 0, blue 255.
    // Values wider than 24 bits are refused.
    if (valor > 0xFFFFFFULL) return std::nullopt;  // system colours have no fixed value
    return QColor(static_cast<int>(valor & 0xFFU), static_cast<int>((valor >> 8U) & 0xFFU),
                  static_cast<int>((valor >> 16U) & 0xFFU));
}

}  // namespace

std::optional<QColor> corDaConfiguracao(std::string_view texto) {
    while (!texto.empty() && std::isspace(static_cast<unsigned char>(texto.front())) != 0) {
        texto.remove_prefix(1);
    }
    while (!texto.empty() && std::isspace(static_cast<unsigned char>(texto.back())) != 0) {
        texto.remove_suffix(1);
    }
    if (texto.empty()) return std::nullopt;

    // Names match regardless of case, so "clRed" and "CLRED" find the same entry. The table stores
    // red-green-blue, unlike the numbers.
    std::string minusculo(texto);
    std::transform(minusculo.begin(), minusculo.end(), minusculo.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [nome, rgb] : kConstantes) {
        if (minusculo == nome) {
            return QColor(static_cast<int>(rgb >> 16U), static_cast<int>((rgb >> 8U) & 0xFFU),
                          static_cast<int>(rgb & 0xFFU));
        }
    }
    unsigned long long valor = 0;
    const char* inicio = texto.data();
    const char* fim = texto.data() + texto.size();
    int base = 10;
    // "$" or a "0x"/"0X" prefix selects hexadecimal. "0x" alone is too short for the prefix test
    // and is read in base 10; from_chars stops after "0", so the text goes on to Qt.
    if (texto.front() == '$') {
        ++inicio;
        base = 16;
    } else if (texto.size() > 2 && texto[0] == '0' && (texto[1] == 'x' || texto[1] == 'X')) {
        inicio += 2;
        base = 16;
    }
    // A bare "$" leaves nothing to parse. It and any text that is not wholly a number, such as
    // "-1" or "12ab", fall through to Qt's colour parsing.
    if (inicio != fim) {
        const auto [p, erro] = std::from_chars(inicio, fim, valor, base);
        if (erro == std::errc() && p == fim) return deBgr(valor);
    }
    const QColor qt =
        QColor::fromString(QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size())));
    // Qt accepts names such as "red" and forms such as "#rrggbb"; anything else yields no colour.
    if (qt.isValid()) return qt;
    return std::nullopt;
}

}  // namespace fiscora
