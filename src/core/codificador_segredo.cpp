#include "codificador_segredo.h"

#include <array>
#include <cstddef>
#include <random>

namespace fiscora {

namespace {

constexpr unsigned char kDeslocamentoIndice = 30;

// One engine per thread, seeded once from the system's entropy source. Seeding
// from the clock on each call would give the same output for calls within one
// clock tick, and the point of the random positions is that two encodings of
// the same text differ.
std::mt19937& gerador() {
    thread_local std::mt19937 motor = [] {
        std::random_device origem;
        std::array<std::random_device::result_type, 8> sementes{};
        for (auto& s : sementes) s = origem();
        std::seed_seq sequencia(sementes.begin(), sementes.end());
        return std::mt19937(sequencia);
    }();
    return motor;
}

unsigned char byteDe(char c) {
    return static_cast<unsigned char>(c);
}

// 1-based position 1 .. n-1: a draw of 0 folds onto position 1, so it comes up
// twice as often, and the last position is never drawn. The decoder still
// accepts position n, which costs nothing and keeps any other writer readable.
std::size_t sorteiaPosicao(std::size_t n) {
    std::uniform_int_distribution<std::size_t> dist(0, n - 1);
    const std::size_t r = dist(gerador());
    return r < 1 ? 1 : r;
}

void anexaPar(std::string& saida, unsigned char valor, std::string_view chave) {
    const std::size_t p = sorteiaPosicao(chave.size());
    saida.push_back(static_cast<char>(static_cast<unsigned char>(valor + byteDe(chave[p - 1]))));
    saida.push_back(static_cast<char>(static_cast<unsigned char>(p + kDeslocamentoIndice)));
}

// Decodes `pares` (an even number of bytes) into `saida`; false when an index
// byte names no key position.
bool decodificaPares(std::string_view pares, std::string_view chave, std::string& saida) {
    const std::size_t n = chave.size();
    saida.reserve(pares.size() / 2);
    for (std::size_t i = 0; i < pares.size(); i += 2) {
        const unsigned char indice = byteDe(pares[i + 1]);
        if (indice <= kDeslocamentoIndice || indice > kDeslocamentoIndice + n) return false;
        const std::size_t p = indice - kDeslocamentoIndice;
        const auto plano = static_cast<unsigned char>(byteDe(pares[i]) - byteDe(chave[p - 1]));
        saida.push_back(static_cast<char>(plano));
    }
    return true;
}

void exigeChaveValida(std::string_view chave) {
    if (!chaveValida(chave)) throw std::invalid_argument("chave de codificação inválida");
}

}  // namespace

ErroSegredo::ErroSegredo() : std::runtime_error("valor codificado inválido") {}

bool chaveValida(std::string_view chave) {
    if (chave.size() < 2 || chave.size() > 9) return false;
    for (char c : chave) {
        const unsigned char b = byteDe(c);
        // No blank: a key read from a file line could otherwise differ from the
        // one meant by an invisible trailing space.
        if (b < 0x21 || b > 0x7E) return false;
    }
    return true;
}

std::string codifica(std::string_view plano, std::string_view chave) {
    exigeChaveValida(chave);
    std::string saida;
    saida.reserve(2 * (plano.size() + chave.size()) + 1);
    for (char c : plano) anexaPar(saida, byteDe(c), chave);
    for (char c : chave) anexaPar(saida, byteDe(c), chave);
    saida.push_back(static_cast<char>('0' + chave.size()));
    return saida;
}

std::string decodifica(std::string_view codificado, std::string_view chave) {
    exigeChaveValida(chave);
    if (codificado.empty()) return {};

    const char trailer = codificado.back();
    if (trailer < '0' || trailer > '9') throw ErroSegredo();
    const auto n = static_cast<std::size_t>(trailer - '0');
    if (n != chave.size()) throw ErroSegredo();

    const std::size_t tamanhoVerificacao = 2 * n;
    if (codificado.size() < tamanhoVerificacao + 1) throw ErroSegredo();
    const std::size_t tamanhoCorpo = codificado.size() - 1 - tamanhoVerificacao;
    if (tamanhoCorpo % 2 != 0) throw ErroSegredo();

    std::string verificacao;
    if (!decodificaPares(codificado.substr(tamanhoCorpo, tamanhoVerificacao), chave, verificacao) ||
        verificacao != chave) {
        throw ErroSegredo();
    }

    std::string plano;
    if (!decodificaPares(codificado.substr(0, tamanhoCorpo), chave, plano)) throw ErroSegredo();
    return plano;
}

}  // namespace fiscora
