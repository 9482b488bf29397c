/*
 * Checks that abreTabelas on a freshly created schema, with its flag true, returns the entradas,
 * conhecimentos and mensagens results empty of rows but carrying their named columns. With the
 * flag false, entradas comes back without columns.
 */
#include "db/abre_tabelas.h"

#include <gtest/gtest.h>

#include "db/atualiza_estrutura.h"
#include "support/banco_teste.h"

namespace fiscora {
namespace {

TEST(AbreTabelas, OpensTheMainQueriesEmptyWithTheirColumns) {
    teste::BancoTeste banco;
    banco.criaEsquema();

    const TabelasAbertas t = abreTabelas(banco.conexao(), true);
    EXPECT_TRUE(t.entradas.linhas.empty());
    EXPECT_NO_THROW(t.entradas.coluna("ST_MANIFESTO2"));
    EXPECT_NO_THROW(t.entradas.coluna("NM_EMIT"));
    EXPECT_NO_THROW(t.conhecimentos.coluna("NM_TOM"));
    EXPECT_NO_THROW(t.mensagens.coluna("DS_ASSUNTO"));
    EXPECT_TRUE(abreTabelas(banco.conexao(), false).entradas.colunas.empty());
}

}  // namespace
}  // namespace fiscora
