/*
 * Computes and checks the modulo-11 check digit of access keys, and strips the type prefix from a
 * document's Id. Validation reuses the digit computation on the first 43 characters.
 */
#include "chave_acesso.h"

namespace fiscora {
namespace {

bool caractereDeChave(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::optional<char> digitoVerificadorChave(std::string_view semDigito) {
    if (semDigito.size() != kTamanhoChave - 1) return std::nullopt;
    int soma = 0;
    int peso = 2;
    // Weights run from 2 to 9, starting at the rightmost character and moving left, then start
    // over at 2. A letter weighs its code minus '0', so 'A' counts 17.
    for (auto it = semDigito.rbegin(); it != semDigito.rend(); ++it) {
        if (!caractereDeChave(*it)) return std::nullopt;
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // A remainder of 0 or 1 gives digit 0. A sum of 105 leaves 6 and gives 11 - 6 = 5.
    const int digito = resto < 2 ? 0 : 11 - resto;
    return static_cast<char>('0' + digito);
}

bool chaveAcessoValida(std::string_view chave) {
    if (chave.size() != kTamanhoChave) return false;
    const auto digito = digitoVerificadorChave(chave.substr(0, kTamanhoChave - 1));
    return digito && *digito == chave.back();
}

std::string chaveDoId(std::string_view id) {
    while (!id.empty() && (id.front() == ' ' || id.front() == '\t')) id.remove_prefix(1);
    while (!id.empty() && (id.back() == ' ' || id.back() == '\t')) id.remove_suffix(1);
    // Only the first matching prefix is removed, with case as written: "CTe123" gives "123", and
    // an unlisted prefix stays.
    for (const std::string_view prefixo : {"NFe", "CTe", "MDFe", "NFE", "CTE"}) {
        if (id.substr(0, prefixo.size()) == prefixo) {
            id.remove_prefix(prefixo.size());
            break;
        }
    }
    return std::string(id);
}

}  // namespace fiscora
