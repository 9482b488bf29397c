#pragma once
// A seeded generator whose sequence is the same on every platform; the
// standard distributions are not, and the same seed must give the same bytes.

#include <cstdint>
#include <span>
#include <stdexcept>

namespace fiscora::gerador {

class Aleatorio {
public:
    explicit Aleatorio(std::uint64_t semente) : estado_(semente) {}

    // splitmix64: small, fast and good enough for test data.
    std::uint64_t proximo() {
        std::uint64_t z = (estado_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A value in [minimo, maximo]; the slight modulo bias does not matter here.
    std::int64_t entre(std::int64_t minimo, std::int64_t maximo) {
        if (maximo < minimo) throw std::invalid_argument("faixa vazia");
        const auto largura = static_cast<std::uint64_t>(maximo - minimo) + 1;
        return minimo + static_cast<std::int64_t>(proximo() % largura);
    }

    // True about once in `vezes` draws.
    bool umEm(std::int64_t vezes) { return entre(1, vezes) == 1; }

    template <typename T>
    const T& escolhe(std::span<const T> opcoes) {
        if (opcoes.empty()) throw std::invalid_argument("nada a escolher");
        return opcoes[static_cast<std::size_t>(
            entre(0, static_cast<std::int64_t>(opcoes.size()) - 1))];
    }

private:
    std::uint64_t estado_;
};

}  // namespace fiscora::gerador
