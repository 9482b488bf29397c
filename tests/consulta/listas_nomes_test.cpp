// The pick lists read as the user types, against an embedded database: a
// few dozen entries containing the text, in order, each once, and nothing
// of the rest of the store.

#include "consulta/listas_nomes.h"

#include <gtest/gtest.h>

#include "support/banco_teste.h"

namespace fiscora {
namespace {

class ListasNomes : public teste::ComBancoTeste {
protected:
    void SetUp() override {
        banco.criaEsquema();
        emTransacao(conexao(), [&] {
            const auto parte = [&](const std::string& cnpj, const std::string& nome,
                                   const Valor& cidade) {
                conexao().executa(
                    "INSERT INTO snfete (nr_cnpj, nm_entidade, ds_cidade) VALUES (:c, :n, :d)",
                    {{"c", cnpj}, {"n", nome}, {"d", cidade}});
            };
            for (int i = 0; i < 70; ++i) {
                parte("1000000000" + std::to_string(1000 + i),
                      "ALFA EMPRESA " + std::to_string(100 + i), std::string("Aracaju"));
            }
            // One name under two CNPJs, one with a percent sign, one without a city.
            parte("20000000000001", "ZETA COMERCIO LTDA", std::string("Zortea"));
            parte("20000000000002", "ZETA COMERCIO LTDA", std::string("ZORTEA"));
            parte("20000000000003", "COMERCIAL ZETANOVA", std::string("Palmas"));
            parte("20000000000004", "LOJA 100% ZETA", Nulo{});
        });
    }
};

TEST_F(ListasNomes, NamesContainingTheTextInOrderEachOnce) {
    const struct {
        const char* digitado;
        std::vector<std::string> nomes;
    } casos[] = {
        {"zeta", {"COMERCIAL ZETANOVA", "LOJA 100% ZETA", "ZETA COMERCIO LTDA"}},
        {"100%", {"LOJA 100% ZETA"}},
        {"0%", {"LOJA 100% ZETA"}},
        {"EMPRESA 169", {"ALFA EMPRESA 169"}},
        {"nada disso", {}},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(nomesEntidades(conexao(), c.digitado), c.nomes) << c.digitado;
    }
    // Nothing typed: the first names only.
    const auto primeiros = nomesEntidades(conexao(), "");
    ASSERT_EQ(primeiros.size(), static_cast<std::size_t>(kEntradasLista));
    EXPECT_EQ(primeiros.front(), "ALFA EMPRESA 100");
    EXPECT_EQ(
        nomesEntidades(conexao(), "", 3),
        (std::vector<std::string>{"ALFA EMPRESA 100", "ALFA EMPRESA 101", "ALFA EMPRESA 102"}));
}

TEST_F(ListasNomes, CitiesInUpperCaseEachOnce) {
    EXPECT_EQ(cidadesEntidades(conexao(), ""),
              (std::vector<std::string>{"ARACAJU", "PALMAS", "ZORTEA"}));
    EXPECT_EQ(cidadesEntidades(conexao(), "or"), (std::vector<std::string>{"ZORTEA"}));
}

}  // namespace
}  // namespace fiscora
