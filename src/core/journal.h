#pragma once
// The coloured journals of the folder run and of mail harvesting. Each line
// takes the colour given with it.

#include <string_view>

namespace fiscora {

enum class CorJornal { Padrao, Verde, Roxo, Vermelho };

class Journal {
public:
    Journal() = default;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    virtual ~Journal() = default;

    virtual void adiciona(std::string_view texto, CorJornal cor = CorJornal::Padrao,
                          bool negrito = false) = 0;
    virtual void limpa() = 0;
};

}  // namespace fiscora
