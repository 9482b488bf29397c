/*
 * Checks how new key values are drawn on each database engine. SQLProximoId and expressaoProximoId
 * turn a generator or sequence name into Firebird or Oracle text, and give nullopt for SQL Server.
 * SQLInsereComIdentificador builds an insert that either binds the key as a parameter or lets SQL
 * Server fill it in and return it. The fixture then runs proximoId and insereComIdentificador
 * against a Firebird database whose generator starts at 0, so the values must come out as 1 and
 * then 2 in call order. A child row must also be able to use the returned key inside the same
 * transaction.
 */
#include "db/identificador.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/banco_teste.h"

namespace fiscora {
namespace {

// In both Firebird cases the column alias is the part of the name after the generator and table
// parts, upper-cased: gn_snfetct_id_ct gives ID_CT. The Oracle form has no alias.
TEST(Identificador, TextoParaSortearOValorPorMotor) {
    EXPECT_EQ(SQLProximoId(TipoBanco::Firebird, "gn_snfetne_id_nota"),
              "SELECT GEN_ID(gn_snfetne_id_nota, 1) \"ID_NOTA\" FROM rdb$database");
    EXPECT_EQ(SQLProximoId(TipoBanco::Firebird, "gn_snfetct_id_ct"),
              "SELECT GEN_ID(gn_snfetct_id_ct, 1) \"ID_CT\" FROM rdb$database");
    EXPECT_EQ(SQLProximoId(TipoBanco::Oracle, "gn_snfetns_id_nota"),
              "SELECT gn_snfetns_id_nota.NEXTVAL FROM dual");
    // SQL Server has no statement that only draws a value, so both text builders answer nullopt
    // for it rather than throwing.
    EXPECT_EQ(SQLProximoId(TipoBanco::SqlServer, "gn_snfetne_id_nota"), std::nullopt);

    // This is the same expression as in the Firebird and Oracle SELECTs above, without the query
    // around it.
    EXPECT_EQ(expressaoProximoId(TipoBanco::Firebird, "gn_snfetl_id_log"),
              "GEN_ID(gn_snfetl_id_log, 1)");
    EXPECT_EQ(expressaoProximoId(TipoBanco::Oracle, "gn_snfetl_id_log"),
              "gn_snfetl_id_log.NEXTVAL");
    EXPECT_EQ(expressaoProximoId(TipoBanco::SqlServer, "gn_snfetl_id_log"), std::nullopt);

    // Names go into the statement text: anything but a plain name is refused.
    EXPECT_THROW(SQLProximoId(TipoBanco::Firebird, "gn; DROP TABLE x"), std::invalid_argument);
    // An empty name is refused just like one with spaces or a semicolon, whatever the engine.
    EXPECT_THROW(SQLProximoId(TipoBanco::Oracle, ""), std::invalid_argument);
}

TEST(Identificador, InsercaoComESemAChave) {
    const std::vector<std::string> colunas = {"NR_CHAVE", "ID_NOTA", "DS_XML"};
    // The key column goes first in the list whatever its place in colunas (here second). Every
    // column is bound as a parameter of the same name with a leading colon.
    EXPECT_EQ(SQLInsereComIdentificador(TipoBanco::Firebird, "snfetne", "ID_NOTA", colunas),
              "INSERT INTO snfetne (ID_NOTA, NR_CHAVE, DS_XML) VALUES (:ID_NOTA, :NR_CHAVE, "
              ":DS_XML)");
    // Oracle and Firebird get the same insert text; only the way the key value is drawn differs.
    EXPECT_EQ(SQLInsereComIdentificador(TipoBanco::Oracle, "snfetne", "ID_NOTA", colunas),
              SQLInsereComIdentificador(TipoBanco::Firebird, "snfetne", "ID_NOTA", colunas));
    // SQL Server never writes the identity and hands it back from the same
    // statement, so it is the value of this insert and no other.
    EXPECT_EQ(SQLInsereComIdentificador(TipoBanco::SqlServer, "snfetne", "ID_NOTA", colunas),
              "INSERT INTO snfetne (NR_CHAVE, DS_XML) OUTPUT INSERTED.ID_NOTA VALUES "
              "(:NR_CHAVE, :DS_XML)");
    // With no other columns the SQL Server form uses DEFAULT VALUES, so the insert still writes a
    // row and returns its identity.
    EXPECT_EQ(SQLInsereComIdentificador(TipoBanco::SqlServer, "snfetl", "ID_LOG", {}),
              "INSERT INTO snfetl OUTPUT INSERTED.ID_LOG DEFAULT VALUES");
    // Column names are checked like generator names, and "a b" has a space.
    EXPECT_THROW(SQLInsereComIdentificador(TipoBanco::Firebird, "t", "ID", {"a b"}),
                 std::invalid_argument);
}

// SetUp creates the generator at 0, a parent table keyed by ID_NOTA and a child table that repeats
// ID_NOTA with no constraint between them.
class IdentificadorNoFirebirdTest : public teste::ComBancoTeste {
protected:
    void SetUp() override {
        banco.executa({
            "CREATE GENERATOR gn_snfetne_id_nota",
            "SET GENERATOR gn_snfetne_id_nota TO 0",
            "CREATE TABLE snfetne (ID_NOTA INTEGER NOT NULL PRIMARY KEY, NR_CHAVE VARCHAR(44))",
            "CREATE TABLE snfetnef (ID_NOTA INTEGER NOT NULL, DS_XML BLOB SUB_TYPE 0)",
        });
    }
};

TEST_F(IdentificadorNoFirebirdTest, PrimeiroValorEUmESeguemEmOrdem) {
    // GEN_ID with step 1 on a generator at 0 returns 1 and then 2.
    EXPECT_EQ(proximoId(conexao(), "gn_snfetne_id_nota"), 1);
    EXPECT_EQ(proximoId(conexao(), "gn_snfetne_id_nota"), 2);
}

TEST_F(IdentificadorNoFirebirdTest, InsercaoDevolveAChaveQueAsLinhasFilhasUsam) {
    const std::string chave(44, '3');
    // The 99 given for ID_NOTA does not reach the row. The row gets the generator's next value, 1,
    // which is returned and then written into the child row.
    const auto id = emTransacao(conexao(), [&] {
        const auto novo =
            insereComIdentificador(conexao(), "snfetne", "ID_NOTA", "gn_snfetne_id_nota",
                                   {{"NR_CHAVE", chave}, {"ID_NOTA", std::int64_t{99}}});
        conexao().executa("INSERT INTO snfetnef (ID_NOTA, DS_XML) VALUES (:id, :xml)",
                          {{"id", novo}, {"xml", Binario{"<nfeProc/>"}}});
        return novo;
    });
    EXPECT_EQ(id, 1);
    // A second insert, outside any transaction, draws 2.
    EXPECT_EQ(insereComIdentificador(conexao(), "snfetne", "ID_NOTA", "gn_snfetne_id_nota",
                                     {{"NR_CHAVE", std::string("outra")}}),
              2);

    const auto r = conexao().consulta(
        "SELECT n.ID_NOTA, n.NR_CHAVE, f.ID_NOTA FROM snfetne n JOIN snfetnef f ON "
        "f.ID_NOTA = n.ID_NOTA");
    // Only the first note has a child row, so the join yields exactly one row: key 1 with the
    // 44-character chave.
    ASSERT_EQ(r.linhas.size(), 1u);
    EXPECT_EQ(r.linhas[0][0], Valor(std::int64_t{1}));
    EXPECT_EQ(r.linhas[0][1], Valor(chave));
}

}  // namespace
}  // namespace fiscora
