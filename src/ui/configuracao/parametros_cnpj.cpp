/*
 * Normalises typed CNPJs and checks them by their two modulo-11 check digits.
 */
#include "parametros_cnpj.h"

#include <cctype>

namespace fiscora {
namespace {

int digitoVerificador(std::string_view base) {
    int soma = 0;
    // Weights count down to 2 and then wrap to 9. For 11222333000181, the first twelve characters
    // sum to 102, and 102 % 11 = 3 gives digit 8; adding that 8, the thirteen sum to 120,
    // remainder 10, giving digit 1.
    int peso = static_cast<int>(base.size()) - 7;  // 12 chars: 5..2 then 9..2
    for (const char c : base) {
        // Letters weigh their code minus 48, so 'A' counts 17.
        soma += (static_cast<int>(static_cast<unsigned char>(c)) - '0') * peso;
        peso = peso == 2 ? 9 : peso - 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

}  // namespace

std::string normalizaCnpj(std::string_view texto) {
    std::string saida;
    for (const char c : texto) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '.' || c == '/' || c == '-' || std::isspace(u) != 0) continue;
        saida.push_back(static_cast<char>(std::toupper(u)));
    }
    return saida;
}

bool cnpjValido(std::string_view cnpj) {
    if (cnpj.size() != 14) return false;
    for (std::size_t i = 0; i < 14; ++i) {
        const auto u = static_cast<unsigned char>(cnpj[i]);
        const bool digito = std::isdigit(u) != 0;
        const bool letra = u >= 'A' && u <= 'Z';
        if (i < 12 ? !(digito || letra) : !digito) return false;
    }
    const int dv1 = digitoVerificador(cnpj.substr(0, 12));
    const int dv2 = digitoVerificador(cnpj.substr(0, 13));
    return cnpj[12] - '0' == dv1 && cnpj[13] - '0' == dv2;
}

}  // namespace fiscora
