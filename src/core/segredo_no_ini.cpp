/*
 * Writes an encoded secret on an INI line as "hex:" plus two lower-case digits per byte, and reads
 * it back. Values without the prefix come back unchanged.
 */
#include "segredo_no_ini.h"

#include "codificador_segredo.h"

namespace fiscora {

namespace {

constexpr std::string_view kPrefixoHex = "hex:";
constexpr std::string_view kDigitosHex = "0123456789abcdef";

int valorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Reading accepts upper-case digits too, though writing only produces lower case.
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string segredoParaIni(std::string_view codificado) {
    std::string saida(kPrefixoHex);
    saida.reserve(kPrefixoHex.size() + 2 * codificado.size());
    for (char c : codificado) {
        // As unsigned char, a byte such as 0xF3 splits into indexes 15 and 3 rather than a
        // negative value.
        const auto b = static_cast<unsigned char>(c);
        saida.push_back(kDigitosHex[b >> 4]);
        saida.push_back(kDigitosHex[b & 0x0F]);
    }
    return saida;
}

std::string segredoDoIni(std::string_view valorIni) {
    // A value without the prefix is taken as the plain legacy form and returned as it is.
    if (!valorIni.starts_with(kPrefixoHex)) return std::string(valorIni);

    const std::string_view digitos = valorIni.substr(kPrefixoHex.size());
    // An odd count of digits cannot form whole bytes.
    if (digitos.size() % 2 != 0) throw ErroSegredo();
    std::string saida;
    saida.reserve(digitos.size() / 2);
    for (std::size_t i = 0; i < digitos.size(); i += 2) {
        const int alto = valorHex(digitos[i]);
        const int baixo = valorHex(digitos[i + 1]);
        if (alto < 0 || baixo < 0) throw ErroSegredo();
        // The digits "4a" give 4 * 16 + 10 = 74.
        saida.push_back(static_cast<char>(alto * 16 + baixo));
    }
    return saida;
}

}  // namespace fiscora
