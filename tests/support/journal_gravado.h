#pragma once
// A Journal that keeps every line with its colour and weight, and counts the
// clears, for tests to compare with the expected journal.

#include <ostream>
#include <string>
#include <vector>

#include "core/journal.h"

namespace fiscora::teste {

struct LinhaJornal {
    std::string texto;
    CorJornal cor = CorJornal::Padrao;
    bool negrito = false;
    bool operator==(const LinhaJornal&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const LinhaJornal& l) {
    return os << '"' << l.texto << "\" cor " << static_cast<int>(l.cor)
              << (l.negrito ? " negrito" : "");
}

class JournalGravado final : public Journal {
public:
    std::vector<LinhaJornal> linhas;
    int limpezas = 0;

    void adiciona(std::string_view texto, CorJornal cor, bool negrito) override {
        linhas.push_back({std::string(texto), cor, negrito});
    }
    void limpa() override {
        linhas.clear();
        ++limpezas;
    }

    std::vector<std::string> textos() const {
        std::vector<std::string> t;
        for (const auto& l : linhas) t.push_back(l.texto);
        return t;
    }
};

}  // namespace fiscora::teste
