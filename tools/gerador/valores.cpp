/*
 * Turns whole-unit integers into decimal text, and scales them with rounding, for the money and
 * rates described in valores.h.
 */
#include "valores.h"

#include <stdexcept>

namespace fiscora::gerador {

std::string decimal(std::int64_t valor, int casas) {
    if (casas < 0 || casas > 18) throw std::invalid_argument("casas decimais fora da faixa");
    const bool negativo = valor < 0;
    // Unsigned, so that the most negative value has a magnitude too.
    std::uint64_t magnitude =
        negativo ? 0 - static_cast<std::uint64_t>(valor) : static_cast<std::uint64_t>(valor);
    std::string digitos = std::to_string(magnitude);
    const auto minimo = static_cast<std::size_t>(casas) + 1;
    // Padding to casas+1 digits keeps a digit before the point: decimal(5, 2) pads "5" to "005",
    // giving "0.05".
    if (digitos.size() < minimo) digitos.insert(0, minimo - digitos.size(), '0');
    if (casas > 0) digitos.insert(digitos.size() - static_cast<std::size_t>(casas), 1, '.');
    return negativo ? "-" + digitos : digitos;
}

std::int64_t proporcao(std::int64_t valor, std::int64_t fator, std::int64_t divisor) {
    if (divisor <= 0) throw std::invalid_argument("divisor deve ser positivo");
    const std::int64_t produto = valor * fator;
    const std::int64_t meio = divisor / 2;
    // Halves round away from zero: 5*1/2 gives (5+1)/2 = 3, and -5 gives -3.
    return produto >= 0 ? (produto + meio) / divisor : -((-produto + meio) / divisor);
}

}  // namespace fiscora::gerador
