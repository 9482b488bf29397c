/*
 * Checks the DDL generator against all three engines. It covers the type word chosen for each
 * column kind, and full scripts for chosen schema tables compared with hand-written text. It also
 * covers the smaller builders: generators, final statements, widening, added columns and grants.
 * comandosTabela yields one statement per string with no terminator, and textoScript joins them
 * with ';' and a newline for the comparisons. Builders that take identifiers throw
 * std::invalid_argument for anything but a plain name, and the catalogue queries are checked to
 * carry names only as bound parameters.
 */
#include "db/ddl.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "db/ddl_consultas.h"
#include "db/esquema.h"

namespace fiscora {
namespace {

constexpr TipoBanco kFb = TipoBanco::Firebird;
constexpr TipoBanco kMs = TipoBanco::SqlServer;
constexpr TipoBanco kOra = TipoBanco::Oracle;
// The three engines the loops below walk, in the order Firebird, SQL Server, Oracle.
constexpr TipoBanco kBancos[] = {kFb, kMs, kOra};

// Finds a schema table by name, with case as the schema spells it (SNFeTM, SNFETNMQLV), and
// renders its whole script. An unknown name throws std::logic_error, so the test ends on an
// uncaught exception instead of comparing text.
std::string scriptTabela(TipoBanco tipo, std::string_view nome) {
    const Tabela* t = procuraTabela(nome);
    if (t == nullptr) throw std::logic_error("tabela ausente");
    return textoScript(comandosTabela(tipo, *t));
}

TEST(Ddl, TypeWordsOfEachEngine) {
    struct Caso {
        TipoBanco tipo;
        std::vector<std::string> esperado;
    };
    const std::vector<TipoColuna> tipos{tipoInt(),
                                        tipoData(),
                                        tipoHora(),
                                        tipoVarchar(20),
                                        tipoTexto(),
                                        tipoBinario(),
                                        tipoLiteral("NUMERIC(18, 4)")};
    // The seven column kinds map differently per engine. Date and time are both DATETIME on SQL
    // Server and both TIMESTAMP(0) on Oracle. Integer becomes NUMERIC(9) on Oracle, long text is
    // BLOB, TEXT or CLOB, and binary is BLOB SUB_TYPE 0, VARBINARY(MAX) or BLOB. A literal type
    // passes through unchanged on all three.
    const Caso casos[] = {
        {kFb,
         {"INTEGER", "TIMESTAMP", "TIME", "VARCHAR(20)", "BLOB", "BLOB SUB_TYPE 0",
          "NUMERIC(18, 4)"}},
        {kMs,
         {"INTEGER", "DATETIME", "DATETIME", "VARCHAR(20)", "TEXT", "VARBINARY(MAX)",
          "NUMERIC(18, 4)"}},
        {kOra,
         {"NUMERIC(9)", "TIMESTAMP(0)", "TIMESTAMP(0)", "VARCHAR2(20)", "CLOB", "BLOB",
          "NUMERIC(18, 4)"}},
    };
    for (const Caso& caso : casos) {
        std::vector<std::string> obtido;
        for (const TipoColuna& t : tipos) obtido.push_back(tipoNoBanco(caso.tipo, t));
        EXPECT_EQ(obtido, caso.esperado) << static_cast<int>(caso.tipo);
    }
    // Any engine value outside the three, here 3, makes defineTipos throw std::invalid_argument.
    EXPECT_THROW(defineTipos(static_cast<TipoBanco>(3)), std::invalid_argument);
}

struct CasoScript {
    TipoBanco tipo;
    std::string_view tabela;
    std::string_view esperado;
};

class ScriptTabela : public ::testing::TestWithParam<CasoScript> {};

// The whole text is compared, layout included: two-space indents, one column per line, and a ';'
// and newline after each statement.
TEST_P(ScriptTabela, MatchesHandWrittenText) {
    EXPECT_EQ(scriptTabela(GetParam().tipo, GetParam().tabela), GetParam().esperado);
}

// SNFeTM: composite key, optional suffix. SNFeTNE: identifier column,
// foreign keys, indexes. SNFETNMQLV: key inside CREATE. SNFeTNEI: the tax
// columns are added later, never created.
INSTANTIATE_TEST_SUITE_P(
    Tabelas, ScriptTabela,
    ::testing::Values(CasoScript{kFb, "SNFeTM", R"(CREATE TABLE SNFeTM (
  DT_MSG TIMESTAMP NOT NULL,
  HR_MSG TIME NOT NULL,
  SQ_MSG INTEGER NOT NULL,
  DS_FROM VARCHAR(100),
  DS_TO VARCHAR(100),
  DT_ENVIO TIMESTAMP,
  HR_ENVIO TIME,
  TP_STATUS VARCHAR(1),
  DS_MSG BLOB,
  DS_ASSUNTO VARCHAR(100)
);
ALTER TABLE SNFeTM
ADD CONSTRAINT XPKSNFeTM PRIMARY KEY (DT_MSG, HR_MSG, SQ_MSG);
)"},
                      CasoScript{kMs, "SNFeTM", R"(CREATE TABLE SNFeTM (
  DT_MSG DATETIME NOT NULL,
  HR_MSG DATETIME NOT NULL,
  SQ_MSG INTEGER NOT NULL,
  DS_FROM VARCHAR(100) NULL,
  DS_TO VARCHAR(100) NULL,
  DT_ENVIO DATETIME NULL,
  HR_ENVIO DATETIME NULL,
  TP_STATUS VARCHAR(1) NULL,
  DS_MSG TEXT NULL,
  DS_ASSUNTO VARCHAR(100) NULL
);
ALTER TABLE SNFeTM
ADD CONSTRAINT XPKSNFeTM PRIMARY KEY (DT_MSG, HR_MSG, SQ_MSG);
)"},
                      CasoScript{kOra, "SNFeTM", R"(CREATE TABLE SNFeTM (
  DT_MSG TIMESTAMP(0) NOT NULL,
  HR_MSG TIMESTAMP(0) NOT NULL,
  SQ_MSG NUMERIC(9) NOT NULL,
  DS_FROM VARCHAR2(100),
  DS_TO VARCHAR2(100),
  DT_ENVIO TIMESTAMP(0),
  HR_ENVIO TIMESTAMP(0),
  TP_STATUS VARCHAR2(1),
  DS_MSG CLOB,
  DS_ASSUNTO VARCHAR2(100)
);
ALTER TABLE SNFeTM
ADD CONSTRAINT XPKSNFeTM PRIMARY KEY (DT_MSG, HR_MSG, SQ_MSG);
)"},
                      CasoScript{kFb, "SNFeTNE", R"(CREATE TABLE SNFeTNE (
  ID_NOTA INTEGER NOT NULL,
  NR_NOTA INTEGER,
  DS_SERIE VARCHAR(10),
  DT_EMISSAO TIMESTAMP,
  SQ_MSG INTEGER,
  DT_PROC TIMESTAMP,
  DT_MSG TIMESTAMP,
  HR_MSG TIME,
  VR_TOTAL NUMERIC(12,3),
  NR_CNPJE VARCHAR(20),
  NR_CNPJD VARCHAR(20),
  NR_CHAVE VARCHAR(50),
  DS_PROTOCOLO BLOB,
  FG_PROC VARCHAR(1),
  ST_NFE INTEGER,
  FG_ENT VARCHAR(1),
  DT_RECMERC TIMESTAMP,
  FG_EXP VARCHAR(1),
  NR_PROTOCOLO VARCHAR(20),
  DS_VERSAO VARCHAR(5),
  ST_MANIFESTO INTEGER,
  NR_PLACA VARCHAR(10),
  CONSTRAINT SNFeTE_SNFeTNE_D FOREIGN KEY (NR_CNPJD) REFERENCES SNFeTE,
  CONSTRAINT SNFeTE_SNFeTNE_E FOREIGN KEY (NR_CNPJE) REFERENCES SNFeTE,
  CONSTRAINT R_SNFeTM_SNFeTN FOREIGN KEY (DT_MSG, HR_MSG, SQ_MSG) REFERENCES SNFeTM
);
ALTER TABLE SNFeTNE
ADD CONSTRAINT XPKSNFeTNE PRIMARY KEY (ID_NOTA);
CREATE INDEX XIE1SNFeTNE ON SNFeTNE (NR_CHAVE);
CREATE INDEX XIE2SNFeTNE ON SNFeTNE (NR_PLACA);
CREATE UNIQUE INDEX XAK1SNFeTNE ON SNFeTNE (NR_CHAVE);
)"},
                      CasoScript{kMs, "SNFeTNE", R"(CREATE TABLE SNFeTNE (
  ID_NOTA INTEGER IDENTITY,
  NR_NOTA INTEGER NULL,
  DS_SERIE VARCHAR(10) NULL,
  DT_EMISSAO DATETIME NULL,
  SQ_MSG INTEGER NULL,
  DT_PROC DATETIME NULL,
  DT_MSG DATETIME NULL,
  HR_MSG DATETIME NULL,
  VR_TOTAL NUMERIC(12,3) NULL,
  NR_CNPJE VARCHAR(20) NULL,
  NR_CNPJD VARCHAR(20) NULL,
  NR_CHAVE VARCHAR(50) NULL,
  DS_PROTOCOLO TEXT NULL,
  FG_PROC VARCHAR(1) NULL,
  ST_NFE INTEGER NULL,
  FG_ENT VARCHAR(1) NULL,
  DT_RECMERC DATETIME NULL,
  FG_EXP VARCHAR(1) NULL,
  NR_PROTOCOLO VARCHAR(20) NULL,
  DS_VERSAO VARCHAR(5) NULL,
  ST_MANIFESTO INTEGER NULL,
  NR_PLACA VARCHAR(10) NULL,
  CONSTRAINT SNFeTE_SNFeTNE_D FOREIGN KEY (NR_CNPJD) REFERENCES SNFeTE,
  CONSTRAINT SNFeTE_SNFeTNE_E FOREIGN KEY (NR_CNPJE) REFERENCES SNFeTE,
  CONSTRAINT R_SNFeTM_SNFeTN FOREIGN KEY (DT_MSG, HR_MSG, SQ_MSG) REFERENCES SNFeTM
);
ALTER TABLE SNFeTNE
ADD CONSTRAINT XPKSNFeTNE PRIMARY KEY (ID_NOTA);
CREATE INDEX XIE1SNFeTNE ON SNFeTNE (NR_CHAVE);
CREATE INDEX XIE2SNFeTNE ON SNFeTNE (NR_PLACA);
CREATE UNIQUE INDEX XAK1SNFeTNE ON SNFeTNE (NR_CHAVE) WHERE NR_CHAVE IS NOT NULL;
)"},
                      CasoScript{kOra, "SNFeTNE", R"(CREATE TABLE SNFeTNE (
  ID_NOTA NUMERIC(9) NOT NULL,
  NR_NOTA NUMERIC(9),
  DS_SERIE VARCHAR2(10),
  DT_EMISSAO TIMESTAMP(0),
  SQ_MSG NUMERIC(9),
  DT_PROC TIMESTAMP(0),
  DT_MSG TIMESTAMP(0),
  HR_MSG TIMESTAMP(0),
  VR_TOTAL NUMERIC(12,3),
  NR_CNPJE VARCHAR2(20),
  NR_CNPJD VARCHAR2(20),
  NR_CHAVE VARCHAR2(50),
  DS_PROTOCOLO CLOB,
  FG_PROC VARCHAR2(1),
  ST_NFE NUMERIC(9),
  FG_ENT VARCHAR2(1),
  DT_RECMERC TIMESTAMP(0),
  FG_EXP VARCHAR2(1),
  NR_PROTOCOLO VARCHAR2(20),
  DS_VERSAO VARCHAR2(5),
  ST_MANIFESTO NUMERIC(9),
  NR_PLACA VARCHAR2(10),
  CONSTRAINT SNFeTE_SNFeTNE_D FOREIGN KEY (NR_CNPJD) REFERENCES SNFeTE,
  CONSTRAINT SNFeTE_SNFeTNE_E FOREIGN KEY (NR_CNPJE) REFERENCES SNFeTE,
  CONSTRAINT R_SNFeTM_SNFeTN FOREIGN KEY (DT_MSG, HR_MSG, SQ_MSG) REFERENCES SNFeTM
);
ALTER TABLE SNFeTNE
ADD CONSTRAINT XPKSNFeTNE PRIMARY KEY (ID_NOTA);
CREATE INDEX XIE1SNFeTNE ON SNFeTNE (NR_CHAVE);
CREATE INDEX XIE2SNFeTNE ON SNFeTNE (NR_PLACA);
CREATE UNIQUE INDEX XAK1SNFeTNE ON SNFeTNE (NR_CHAVE);
)"},
                      CasoScript{kFb, "SNFETNMQLV", R"(CREATE TABLE SNFETNMQLV (
  ID_NOTA INTEGER NOT NULL,
  NR_CNPJE VARCHAR(20) NOT NULL,
  NR_CHAVE VARCHAR(50) NOT NULL,
  TP_EVENTO INTEGER NOT NULL,
  CD_ORGAO INTEGER NOT NULL,
  DS_JUST VARCHAR(255),
  CD_CSTAT INTEGER,
  DS_MOTIVO VARCHAR(255),
  CONSTRAINT XPKSNFETNMQLV PRIMARY KEY (ID_NOTA)
);
)"},
                      CasoScript{kMs, "SNFETNMQLV", R"(CREATE TABLE SNFETNMQLV (
  ID_NOTA INTEGER IDENTITY,
  NR_CNPJE VARCHAR(20) NOT NULL,
  NR_CHAVE VARCHAR(50) NOT NULL,
  TP_EVENTO INTEGER NOT NULL,
  CD_ORGAO INTEGER NOT NULL,
  DS_JUST VARCHAR(255) NULL,
  CD_CSTAT INTEGER NULL,
  DS_MOTIVO VARCHAR(255) NULL,
  CONSTRAINT XPKSNFETNMQLV PRIMARY KEY (ID_NOTA)
);
)"},
                      CasoScript{kOra, "SNFETNMQLV", R"(CREATE TABLE SNFETNMQLV (
  ID_NOTA NUMERIC(9) NOT NULL,
  NR_CNPJE VARCHAR2(20) NOT NULL,
  NR_CHAVE VARCHAR2(50) NOT NULL,
  TP_EVENTO NUMERIC(9) NOT NULL,
  CD_ORGAO NUMERIC(9) NOT NULL,
  DS_JUST VARCHAR2(255),
  CD_CSTAT NUMERIC(9),
  DS_MOTIVO VARCHAR2(255),
  CONSTRAINT XPKSNFETNMQLV PRIMARY KEY (ID_NOTA)
);
)"},
                      CasoScript{kFb, "SNFeTNEI", R"(CREATE TABLE SNFeTNEI (
  ID_NOTA INTEGER NOT NULL,
  NR_ITEM INTEGER NOT NULL,
  CD_PROD VARCHAR(60),
  CD_EAN VARCHAR(30),
  DS_PROD VARCHAR(120),
  NR_NCM VARCHAR(30),
  NR_CFOP VARCHAR(30),
  DS_UNID VARCHAR(7),
  QT_PROD NUMERIC(10,4),
  VR_UNIT NUMERIC(18,7),
  VR_TOTAL NUMERIC(12,3),
  CONSTRAINT R_SNFeTNE_SNFeTNEI FOREIGN KEY (ID_NOTA) REFERENCES SNFeTNE
);
ALTER TABLE SNFeTNEI
ADD CONSTRAINT XPKSNFeTNEI PRIMARY KEY (ID_NOTA, NR_ITEM);
CREATE INDEX IDX_SNFETNEI ON SNFeTNEI (CD_PROD);
CREATE INDEX IDX_SNFETNEI2 ON SNFeTNEI (CD_EAN);
)"},
                      CasoScript{kMs, "SNFeTNEI", R"(CREATE TABLE SNFeTNEI (
  ID_NOTA INTEGER NOT NULL,
  NR_ITEM INTEGER NOT NULL,
  CD_PROD VARCHAR(60) NULL,
  CD_EAN VARCHAR(30) NULL,
  DS_PROD VARCHAR(120) NULL,
  NR_NCM VARCHAR(30) NULL,
  NR_CFOP VARCHAR(30) NULL,
  DS_UNID VARCHAR(7) NULL,
  QT_PROD NUMERIC(10,4) NULL,
  VR_UNIT NUMERIC(18,7) NULL,
  VR_TOTAL NUMERIC(12,3) NULL,
  CONSTRAINT R_SNFeTNE_SNFeTNEI FOREIGN KEY (ID_NOTA) REFERENCES SNFeTNE
);
ALTER TABLE SNFeTNEI
ADD CONSTRAINT XPKSNFeTNEI PRIMARY KEY (ID_NOTA, NR_ITEM);
CREATE INDEX IDX_SNFETNEI ON SNFeTNEI (CD_PROD);
CREATE INDEX IDX_SNFETNEI2 ON SNFeTNEI (CD_EAN);
)"},
                      CasoScript{kOra, "SNFeTNEI", R"(CREATE TABLE SNFeTNEI (
  ID_NOTA NUMERIC(9) NOT NULL,
  NR_ITEM NUMERIC(9) NOT NULL,
  CD_PROD VARCHAR2(60),
  CD_EAN VARCHAR2(30),
  DS_PROD VARCHAR2(120),
  NR_NCM VARCHAR2(30),
  NR_CFOP VARCHAR2(30),
  DS_UNID VARCHAR2(7),
  QT_PROD NUMERIC(10,4),
  VR_UNIT NUMERIC(18,7),
  VR_TOTAL NUMERIC(12,3),
  CONSTRAINT R_SNFeTNE_SNFeTNEI FOREIGN KEY (ID_NOTA) REFERENCES SNFeTNE
);
ALTER TABLE SNFeTNEI
ADD CONSTRAINT XPKSNFeTNEI PRIMARY KEY (ID_NOTA, NR_ITEM);
CREATE INDEX IDX_SNFETNEI ON SNFeTNEI (CD_PROD);
CREATE INDEX IDX_SNFETNEI2 ON SNFeTNEI (CD_EAN);
)"}));

// Every table on every engine: exactly the created columns, once each, and
// statements ready for dynamic SQL (no terminator).
TEST(Ddl, CreateHoldsExactlyTheCreatedColumns) {
    // Every schema table on every engine, with the CREATE text parsed back into column names.
    for (TipoBanco tipo : kBancos) {
        for (const Tabela& t : tabelasEsquema()) {
            SCOPED_TRACE(std::string(t.nome) + " " + std::to_string(static_cast<int>(tipo)));
            std::vector<std::string> comandos = comandosTabela(tipo, t);
            // Any ';' in any statement fails the check, not only a trailing one.
            for (const std::string& c : comandos) EXPECT_EQ(c.find(';'), std::string::npos);

            // The CREATE TABLE is always the first statement.
            std::istringstream linhas(comandos.front());
            std::vector<std::string> nomes;
            for (std::string linha; std::getline(linhas, linha);) {
                // Column lines start with two spaces, and constraint lines are skipped. The name
                // runs up to the next space, so "  DT_MSG TIMESTAMP NOT NULL" yields DT_MSG.
                if (linha.rfind("  ", 0) == 0 && linha.rfind("  CONSTRAINT ", 0) != 0) {
                    nomes.push_back(linha.substr(2, linha.find(' ', 2) - 2));
                }
            }
            std::vector<std::string> esperados;
            for (const Coluna& c : t.colunas) {
                // Columns marked adicionada come later through ALTER, so the CREATE must list
                // every other column, in schema order.
                if (!c.adicionada) esperados.emplace_back(c.nome);
            }
            EXPECT_EQ(nomes, esperados);
            // Just the CREATE when the key sits inside it; otherwise one more ALTER for the key.
            // One statement is added per index. SNFeTNE gives 2 + 3 = 5, and SNFETNMQLV gives 1.
            EXPECT_EQ(comandos.size(), (t.chaveNaCriacao ? 1u : 2u) + t.indices.size());
        }
    }
}

TEST(Ddl, GeneratorsPerEngine) {
    // Firebird creates the generator and then sets it to 0, as two statements. Oracle needs one
    // sequence. SQL Server gets none, since its key columns are IDENTITY, as the SNFeTNE script
    // shows.
    EXPECT_EQ(comandosGerador(kFb, "gn_snfetns_id_nota"),
              (std::vector<std::string>{"CREATE GENERATOR gn_snfetns_id_nota",
                                        "SET GENERATOR gn_snfetns_id_nota TO 0"}));
    EXPECT_EQ(comandosGerador(kOra, "gn_snfetl_id_log"),
              std::vector<std::string>{"CREATE SEQUENCE gn_snfetl_id_log"});
    EXPECT_TRUE(comandosGerador(kMs, "gn_snfetl_id_log").empty());
}

TEST(Ddl, TrailingStatements) {
    // Firebird's final list in its exact order: indexes on the item and manifest tables, the CSOSN
    // columns of both item tables retyped to VARCHAR(3), then the emission-date indexes.
    EXPECT_EQ(comandosFinais(kFb), (std::vector<std::string>{
                                       "CREATE INDEX IDX_SNFETNEI ON SNFETNEI (CD_PROD)",
                                       "CREATE INDEX IDX_SNFETNSI ON SNFETNSI (CD_PROD)",
                                       "CREATE INDEX XIE5SNFETNM ON SNFETNM (NR_CHAVE)",
                                       "CREATE INDEX IDX_SNFETNEI2 ON SNFETNEI (CD_EAN)",
                                       "CREATE INDEX IDX_SNFETNSI2 ON SNFETNSI (CD_EAN)",
                                       "ALTER TABLE SNFETNEI ALTER VR_ICMS_CSOSN TYPE VARCHAR(3)",
                                       "ALTER TABLE SNFETNSI ALTER VR_ICMS_CSOSN TYPE VARCHAR(3)",
                                       "CREATE INDEX XIE3SNFeTNE ON SNFeTNE (DT_EMISSAO)",
                                       "CREATE INDEX XIE3SNFeTNS ON SNFeTNS (DT_EMISSAO)",
                                       "CREATE INDEX XIE1SNFeTCT ON SNFeTCT (DT_EMISSAO)",
                                   }));
    // Only the seventh Oracle entry is checked; its type word is VARCHAR2(3).
    EXPECT_EQ(comandosFinais(kOra)[6], "ALTER TABLE SNFETNSI ALTER VR_ICMS_CSOSN TYPE VARCHAR2(3)");
}

TEST(Ddl, WideningInEachEnginesSyntax) {
    const TipoColuna tipo = tipoLiteral("NUMERIC(18,7)");
    // Firebird uses ALTER ... TYPE, and SQL Server ALTER COLUMN with NULL spelled out after the
    // type; Oracle uses MODIFY.
    EXPECT_EQ(comandoAlargaColuna(kFb, "SNFETNEI", "VR_UNIT", tipo),
              "ALTER TABLE SNFETNEI ALTER VR_UNIT TYPE NUMERIC(18,7)");
    EXPECT_EQ(comandoAlargaColuna(kMs, "SNFETNEI", "VR_UNIT", tipo),
              "ALTER TABLE SNFETNEI ALTER COLUMN VR_UNIT NUMERIC(18,7) NULL");
    EXPECT_EQ(comandoAlargaColuna(kOra, "SNFETNEI", "VR_UNIT", tipo),
              "ALTER TABLE SNFETNEI MODIFY VR_UNIT NUMERIC(18,7)");
    // A table name carrying more than an identifier throws before any text is built.
    EXPECT_THROW(comandoAlargaColuna(kFb, "SNFETNEI; DROP", "VR_UNIT", tipo),
                 std::invalid_argument);
}

TEST(Ddl, ColumnAdditionAndGrant) {
    struct Caso {
        TipoBanco tipo;
        std::string_view tabela, coluna;
        TipoColuna tipoColuna;
        std::string_view esperado;
    };
    // The type word follows the engine as in TypeWordsOfEachEngine. Table and column names keep
    // the case they were given, and a literal type appears exactly as written, lower case
    // included.
    const Caso casos[] = {
        {kFb, "snfetu", "ds_acesso", tipoBinario(),
         "ALTER TABLE snfetu ADD ds_acesso BLOB SUB_TYPE 0"},
        {kMs, "snfetu", "ds_acesso", tipoBinario(),
         "ALTER TABLE snfetu ADD ds_acesso VARBINARY(MAX)"},
        {kOra, "SNFETNMQLV", "DT_INCLUSAO", tipoData(),
         "ALTER TABLE SNFETNMQLV ADD DT_INCLUSAO TIMESTAMP(0)"},
        {kOra, "SNFETE", "NR_IE", tipoVarchar(20), "ALTER TABLE SNFETE ADD NR_IE VARCHAR2(20)"},
        {kMs, "snfetnei", "VR_ICMS_pRedBC", tipoLiteral("numeric(18,4)"),
         "ALTER TABLE snfetnei ADD VR_ICMS_pRedBC numeric(18,4)"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(comandoAdicionaColuna(c.tipo, c.tabela, c.coluna, c.tipoColuna), c.esperado);
    }
    // The grant takes no engine: its text is the same everywhere.
    EXPECT_EQ(comandoConcedeAcesso("SNFETNE"), "GRANT ALL ON SNFETNE TO PUBLIC");
}

TEST(Ddl, NamesThatCouldInjectAreRefused) {
    // Each name breaks a different rule: empty, a second statement, a space, double quotes, a
    // comment marker, a leading digit. Each is tried as the granted table, as the added column,
    // and as the table of that column.
    for (std::string_view nome :
         {"", "SNFETNE; DROP TABLE SNFETE", "SNFET NE", "\"SNFETNE\"", "SNFETNE--", "1SNFET"}) {
        SCOPED_TRACE(std::string(nome));
        EXPECT_THROW(comandoConcedeAcesso(nome), std::invalid_argument);
        EXPECT_THROW(comandoAdicionaColuna(kFb, "SNFETNE", nome, tipoInt()), std::invalid_argument);
        EXPECT_THROW(comandoAdicionaColuna(kFb, nome, "ST_NFE", tipoInt()), std::invalid_argument);
    }
}

TEST(Ddl, ScriptTextTerminatesEachStatement) {
    const std::vector<std::string> comandos{"CREATE GENERATOR g", "SET GENERATOR g TO 0"};
    // Every statement, the last included, gets ';' and a newline, so a script ends with a newline.
    EXPECT_EQ(textoScript(comandos), "CREATE GENERATOR g;\nSET GENERATOR g TO 0;\n");
}

// Names travel as bound parameters only: no quoted literal may take them.
TEST(Ddl, CatalogQueriesBindTheNames) {
    for (TipoBanco tipo : kBancos) {
        SCOPED_TRACE(static_cast<int>(tipo));
        std::string_view tabela = sqlExisteTabela(tipo);
        EXPECT_NE(tabela.find("= :nome"), std::string_view::npos);
        EXPECT_EQ(tabela.find('\''), std::string_view::npos);
        std::string_view coluna = sqlExisteColuna(tipo);
        EXPECT_NE(coluna.find("= :tabela"), std::string_view::npos);
        EXPECT_NE(coluna.find("= :coluna"), std::string_view::npos);
        EXPECT_EQ(coluna.find('\''), std::string_view::npos);
        // rfind with position 0 checks a prefix: the column query must begin with SELECT COUNT(*),
        // so its result is a count.
        EXPECT_EQ(coluna.rfind("SELECT COUNT(*)", 0), 0u);
        std::string_view indice = sqlExisteIndice(tipo);
        EXPECT_NE(indice.find("= :nome"), std::string_view::npos);
        EXPECT_EQ(indice.find('\''), std::string_view::npos);
        // Only SQL Server has no generator query, just as comandosGerador returns nothing for it.
        if (auto gerador = sqlExisteGerador(tipo)) {
            EXPECT_NE(gerador->find("= :nome"), std::string_view::npos);
            EXPECT_EQ(gerador->find('\''), std::string_view::npos);
        } else {
            EXPECT_EQ(tipo, kMs);
        }
    }
}

}  // namespace
}  // namespace fiscora
