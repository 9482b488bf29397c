/*
 * Computes CNPJ and CPF check digits by modulo 11 and checks the shape of a CNPJ. cnpjAlfanumerico
 * and cpfComDigitos validate their whole base before computing anything. Each then appends the
 * first digit and computes the second over base plus first digit, so the second digit depends on
 * the first.
 */
#include "cnpj_alfanumerico.h"

#include <stdexcept>

namespace fiscora::gerador {
namespace {

bool digito(char c) {
    return c >= '0' && c <= '9';
}
bool caractereCnpj(char c) {
    return digito(c) || (c >= 'A' && c <= 'Z');
}

// Modulo 11 with weights 2..9 from the right, restarting after 9.
char digitoCnpj(std::string_view parte) {
    int soma = 0;
    int peso = 2;
    for (auto it = parte.rbegin(); it != parte.rend(); ++it) {
        // For a letter, the subtraction gives its code minus 48, so 'A' counts 17 while digits
        // keep their own value.
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // A remainder of 0 or 1 gives digit 0. For example, soma 100 gives resto 1 and '0', while soma
    // 101 gives resto 2 and '9'.
    return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

// Modulo 11 with weights rising from 2 at the right, without restarting.
char digitoCpf(std::string_view parte) {
    int soma = 0;
    int peso = 2;
    // Weights keep rising: the second CPF pass, over 10 characters, uses weights 2 to 11.
    for (auto it = parte.rbegin(); it != parte.rend(); ++it) soma += (*it - '0') * peso++;
    const int resto = soma % 11;
    return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

}  // namespace

std::string cnpjAlfanumerico(std::string_view base) {
    if (base.size() != 12) throw std::invalid_argument("a base do CNPJ tem 12 caracteres");
    for (const char c : base) {
        if (!caractereCnpj(c)) throw std::invalid_argument("caractere inválido na base do CNPJ");
    }
    std::string cnpj(base);
    cnpj += digitoCnpj(cnpj);
    cnpj += digitoCnpj(cnpj);
    return cnpj;
}

std::string cpfComDigitos(std::string_view base) {
    if (base.size() != 9) throw std::invalid_argument("a base do CPF tem 9 dígitos");
    for (const char c : base) {
        if (!digito(c)) throw std::invalid_argument("caractere inválido na base do CPF");
    }
    std::string cpf(base);
    cpf += digitoCpf(cpf);
    cpf += digitoCpf(cpf);
    return cpf;
}

bool formatoCnpj(std::string_view cnpj) {
    if (cnpj.size() != 14) return false;
    for (std::size_t i = 0; i < 12; ++i) {
        if (!caractereCnpj(cnpj[i])) return false;
    }
    // Only the first twelve characters may be letters; the two check digits must be digits.
    return digito(cnpj[12]) && digito(cnpj[13]);
}

}  // namespace fiscora::gerador
