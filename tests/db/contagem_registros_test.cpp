// Row counts of the schema's tables, and no statement for any other name.
#include "db/contagem_registros.h"

#include <gtest/gtest.h>

#include "support/banco_teste.h"

namespace fiscora {
namespace {

class ContagemRegistros : public teste::ComBancoTeste {
protected:
    void SetUp() override { banco.criaEsquema(); }
};

// Lowercase and uppercase spellings reach the same table; an empty schema table counts 0.
TEST_F(ContagemRegistros, CountsTheRowsOfASchemaTableWhateverTheCaseOfItsName) {
    for (std::int64_t id : {1, 2, 3}) {
        conexao().executa("INSERT INTO snfetns (id_nota) VALUES (:id)", {{"id", id}});
    }
    EXPECT_EQ(contaRegistros(conexao(), "snfetns"), 3);
    EXPECT_EQ(contaRegistros(conexao(), "SNFETNS"), 3);
    EXPECT_EQ(contaRegistros(conexao(), "snfetct"), 0);
}

TEST_F(ContagemRegistros, RefusesANameOutsideTheSchemaBeforeRunningAnything) {
    // A system table, a name carrying a second statement, and the empty name are all refused with
    // ErroBanco.
    for (const char* nome : {"rdb$relations", "snfetns; DELETE FROM snfetns", ""}) {
        EXPECT_THROW(contaRegistros(conexao(), nome), ErroBanco) << nome;
    }
}

}  // namespace
}  // namespace fiscora
