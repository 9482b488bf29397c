// Exact decimal text for the engines' scaled integers. The driver's own
// conversion of text to NUMERIC cuts extra decimals and wraps around on
// overflow without a word, so values are brought to the column's scale and
// checked here first.

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "core/digitos.h"
#include "db/conexao_interno.h"

namespace fiscora::banco {

bool decimalValido(std::string_view texto) {
    if (!texto.empty() && texto.front() == '-') texto.remove_prefix(1);
    const auto ponto = texto.find('.');
    if (ponto == texto.npos) return soDigitos(texto);
    return soDigitos(texto.substr(0, ponto)) && soDigitos(texto.substr(ponto + 1));
}

std::string decimalNaEscala(std::string_view texto, int escala, int bits) {
    const bool negativo = !texto.empty() && texto.front() == '-';
    if (negativo) texto.remove_prefix(1);
    const auto ponto = texto.find('.');
    std::string digitos(texto.substr(0, ponto));
    std::string fracao = ponto == texto.npos ? std::string() : std::string(texto.substr(ponto + 1));

    const auto casas = static_cast<std::size_t>(escala);
    const bool arredondaParaCima = fracao.size() > casas && fracao[casas] >= '5';
    fracao.resize(casas, '0');
    digitos += fracao;
    if (arredondaParaCima) somaUm(digitos);
    digitos.erase(0, std::min(digitos.find_first_not_of('0'), digitos.size() - 1));

    // The largest magnitude of a signed integer of `bits` bits, one more on
    // the negative side.
    const unsigned long long limite = (1ULL << (bits - 1)) - (negativo ? 0ULL : 1ULL);
    unsigned long long valor = 0;
    const auto [fim, erro] =
        std::from_chars(digitos.data(), digitos.data() + digitos.size(), valor);
    if (erro != std::errc() || fim != digitos.data() + digitos.size() || valor > limite) {
        throw std::out_of_range("valor fora do intervalo");
    }

    if (digitos.size() <= casas) digitos.insert(0, casas + 1 - digitos.size(), '0');
    if (casas > 0) digitos.insert(digitos.size() - casas, ".");
    return (negativo && valor != 0 ? "-" : "") + digitos;
}

std::string normalizaDecimal(std::string texto) {
    if (!texto.empty() && texto.front() == '+') texto.erase(0, 1);
    const bool negativo = !texto.empty() && texto.front() == '-';
    const std::size_t inicio = negativo ? 1 : 0;
    if (texto.size() > inicio && texto[inicio] == '.') texto.insert(inicio, "0");
    if (!texto.empty() && texto.back() == '.') texto.pop_back();
    return texto;
}

}  // namespace fiscora::banco
