// Which company a key belongs to: the recipient of its first manifest row,
// else of its incoming note, else none.
#include "db/destinatario_chave.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/banco_teste.h"

namespace fiscora {
namespace {

// The single access key that every row in each case is written under; destinatarioDaChave is
// queried with the same key, so only ids and recipients vary between cases.
constexpr const char* kChave = "35240112345678000195550010000001231000001234";

// One row for either note table: its id_nota and its nr_cnpjd, where nullopt is written as SQL
// NULL.
struct LinhaComCnpj {
    std::int64_t id;
    std::optional<std::string> cnpj;  // NULL when none
};

// A parameter case: the manifest rows, the incoming-note rows and the recipient expected back, or
// nullopt for none; nome becomes the test name's suffix.
struct CasoDestinatario {
    const char* nome;
    std::vector<LinhaComCnpj> manifestos;
    std::vector<LinhaComCnpj> notasEntrada;
    std::optional<std::string> esperado;
};

class DestinatarioDaChave : public teste::ComBancoTeste,
                            public ::testing::WithParamInterface<CasoDestinatario> {
protected:
    void SetUp() override { banco.criaEsquema(); }

    // Writes one row under kChave into the named table; the table name is pasted into the SQL,
    // while id, key and recipient are bound, and an absent recipient is bound as Nulo.
    void insere(const char* tabela, const LinhaComCnpj& l) {
        conexao().executa(std::string("INSERT INTO ") + tabela +
                              " (id_nota, nr_chave, nr_cnpjd) VALUES (:id, :chave, :cnpj)",
                          {{"id", l.id},
                           {"chave", std::string(kChave)},
                           {"cnpj", l.cnpj ? Valor{*l.cnpj} : Valor{Nulo{}}}});
    }
};

TEST_P(DestinatarioDaChave, IsTheRecipientOfTheFirstManifestRowElseOfTheIncomingNote) {
    const CasoDestinatario& caso = GetParam();
    // Rows go in as listed, so the first case inserts id 2 before id 1, and the expected
    // 11111111000191 shows the lowest id wins, not the first inserted.
    for (const auto& l : caso.manifestos) insere("snfetnm", l);
    for (const auto& l : caso.notasEntrada) {
        // An incoming note's recipient is a registered entity.
        if (l.cnpj) {
            conexao().executa("INSERT INTO snfete (nr_cnpj) VALUES (:c)", {{"c", *l.cnpj}});
        }
        insere("snfetne", l);
    }
    // In the third case, id 1 is the lowest manifest row and has a NULL recipient, so the answer
    // comes from the incoming note even though id 2 names a recipient.
    EXPECT_EQ(destinatarioDaChave(conexao(), kChave), caso.esperado);
}

// The name generator returns nome as is, so each case name must be a valid test-name suffix; the
// ones here are plain letters.
INSTANTIATE_TEST_SUITE_P(
    Casos, DestinatarioDaChave,
    ::testing::Values(CasoDestinatario{"TheLowestManifestRowWins",
                                       {{2, "22222222000191"}, {1, "11111111000191"}},
                                       {{1, "33333333000191"}},
                                       "11111111000191"},
                      CasoDestinatario{"WithoutManifestRowTheIncomingNoteTells",
                                       {},
                                       {{1, "33333333000191"}},
                                       "33333333000191"},
                      CasoDestinatario{"AFirstManifestRowWithoutRecipientDefersToTheIncomingNote",
                                       {{1, std::nullopt}, {2, "22222222000191"}},
                                       {{1, "33333333000191"}},
                                       "33333333000191"},
                      CasoDestinatario{"AKeyNowhereOnFileHasNone", {}, {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace fiscora
