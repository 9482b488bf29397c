// The schema upgrade on a real embedded Firebird database.

#include "db/atualiza_estrutura.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "core/chave_segredo.h"
#include "core/datas.h"
#include "db/ddl.h"
#include "db/esquema.h"
#include "db/existencia.h"
#include "support/banco_teste.h"
#include "support/prompt_gravado.h"
#include "support/servidor_firebird_teste.h"

namespace fiscora {
namespace {

using namespace std::chrono;
using teste::BancoTeste;

// Column names of a table in position order, with type and length.
std::vector<std::string> colunas(Conexao& c, std::string_view tabela) {
    // The Firebird catalog keeps unquoted names in upper case and pads them, so callers pass the
    // table name in upper case and the name is trimmed. Ordering by rdb$field_position lists the
    // columns as they stand in the table, so columns added by an upgrade come last.
    const auto r = emTransacao(c, [&] {
        return c.consulta(
            "SELECT TRIM(a.rdb$field_name), b.rdb$field_type, b.rdb$character_length "
            "FROM rdb$relation_fields a JOIN rdb$fields b ON b.rdb$field_name = a.rdb$field_source "
            "WHERE a.rdb$relation_name = :t ORDER BY a.rdb$field_position",
            {{"t", std::string(tabela)}});
    });
    std::vector<std::string> nomes;
    for (const auto& l : r.linhas) {
        std::string nome = std::get<std::string>(l[0]);
        // Only VARCHAR columns get their length appended, so a VARCHAR(1) column FG_DOWNLOAD reads
        // "FG_DOWNLOAD(1)", while an INTEGER or NUMERIC column such as NR_NSU is just its name.
        if (std::get<std::int64_t>(l[1]) == 37) {  // VARCHAR: show its length
            nome += "(" + std::to_string(std::get<std::int64_t>(l[2])) + ")";
        }
        nomes.push_back(nome);
    }
    return nomes;
}

// Counts rows of a catalog query that takes a single named parameter :n, run in its own
// transaction so the count sees what earlier steps committed.
std::int64_t conta(Conexao& c, const char* sql, const std::string& nome) {
    return emTransacao(c, [&] { return c.inteiro(sql, {{"n", nome}}); });
}

// Each test gets a fresh database, a settings file in the database's folder read with
// kChavePadrao, a prompt that records what it is shown, and console progress written into saida.
// Members initialise in declaration order, so banco, saida and isShown must stay above arquivo and
// progresso, which use them.
class AtualizaEstruturaTest : public ::testing::Test {
protected:
    BancoTeste banco;
    ArquivoConfig arquivo{banco.pasta().caminho(), std::string(kChavePadrao)};
    Configuracao config;
    teste::PromptGravado prompt;
    std::ostringstream saida;
    bool isShown = false;
    ProgressoConsole progresso{saida, isShown};

    // The upgrade refuses to start with an empty database setting, so the fixture points it at the
    // test database.
    AtualizaEstruturaTest() { config.DB.Database = banco.caminho().string(); }

    // Each call runs the whole upgrade as an executable of the given version and date. The same
    // config object is reused, so the VERSTRUT and ULTSTRUT that one call records decide whether
    // the next call runs.
    RelatorioEstrutura atualiza(std::int64_t versao, year_month_day data) {
        ContextoEstrutura ctx{
            banco.conexao(), config,    arquivo, banco.pasta().caminho(),      ModosExecucao{},
            {versao, data},  progresso, prompt,  banco.pasta() / "sem-quilvar"};
        return atualizaEstrutura(ctx);
    }
};

// Recorded in the settings as "13/12/2026", day first.
constexpr year_month_day kDia{year{2026}, month{12}, day{13}};

TEST_F(AtualizaEstruturaTest, AnEmptyDatabaseGetsTheWholeSchema) {
    // A file named sfnetne.grd is placed in the folder first; a run that executes removes it,
    // while a run that is skipped leaves it.
    banco.pasta().escreve("sfnetne.grd", "layout");
    const auto r = atualiza(10, kDia);

    EXPECT_TRUE(r.executou);
    EXPECT_THAT(r.erros, ::testing::IsEmpty());
    EXPECT_THAT(prompt.erros, ::testing::IsEmpty());
    Conexao& c = banco.conexao();
    // Every generator, every table with its full column count, and every declared index by its
    // upper-case name must exist afterwards.
    for (const auto gerador : geradoresEsquema()) EXPECT_TRUE(existeGerador(c, gerador)) << gerador;
    for (const Tabela& t : tabelasEsquema()) {
        ASSERT_TRUE(existeTabela(c, t.nome)) << t.nome;
        // Upper case because the colunas query compares rdb$relation_name exactly, and that column
        // holds the unquoted name in upper case.
        std::string maiuscula(t.nome);
        for (char& ch : maiuscula)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(colunas(c, maiuscula).size(), t.colunas.size()) << t.nome;
        for (const Indice& i : t.indices) {
            std::string nome(i.nome);
            for (char& ch : nome)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_EQ(
                conta(c, "SELECT COUNT(*) FROM rdb$indices WHERE TRIM(rdb$index_name) = :n", nome),
                1)
                << nome;
        }
    }
    // One primary key constraint per schema table, so the count equals the number of tables.
    EXPECT_EQ(
        conta(c, "SELECT COUNT(*) FROM rdb$relation_constraints WHERE rdb$constraint_type = :n",
              "PRIMARY KEY"),
        static_cast<std::int64_t>(tabelasEsquema().size()));
    EXPECT_EQ(
        conta(c, "SELECT COUNT(*) FROM rdb$indices WHERE TRIM(rdb$index_name) = :n", "XIE3SNFETNE"),
        1);
    // Each search index exists and is reported in criados as "índice " followed by its name.
    for (const IndiceAvulso& i : indicesPesquisa()) {
        EXPECT_TRUE(existeIndice(c, i.nome)) << i.nome;
        EXPECT_THAT(r.criados, ::testing::Contains("índice " + std::string(i.nome)));
    }

    // The generators start so that the first value drawn is 1.
    EXPECT_EQ(
        emTransacao(
            c, [&] { return c.inteiro("SELECT GEN_ID(gn_snfetne_id_nota, 1) FROM rdb$database"); }),
        1);

    // Removal of the file on the run that executes, and the applied version and date both in the
    // config in memory and in the file re-read from disk.
    EXPECT_FALSE(std::filesystem::exists(banco.pasta() / "sfnetne.grd"));
    EXPECT_EQ(config.Opcoes.VERSTRUT, 10);
    EXPECT_EQ(config.Opcoes.ULTSTRUT, "13/12/2026");
    const Configuracao gravada = arquivo.ler({});
    EXPECT_EQ(gravada.Opcoes.VERSTRUT, 10);
    EXPECT_EQ(gravada.Opcoes.ULTSTRUT, "13/12/2026");
    EXPECT_THAT(saida.str(), ::testing::HasSubstr("Atualizando estrutura do banco de dados..."));
}

TEST_F(AtualizaEstruturaTest, RunsOnlyForANewerExecutable) {
    // The decision compares version, then date. A run at 10 on the same day is not newer, and 9
    // dated 1 January is older, so neither runs and the file placed after the first run survives.
    // Version 10 dated 14 December is newer and runs.
    ASSERT_TRUE(atualiza(10, kDia).executou);
    // Same executable again, then an older one copied over it: nothing runs.
    banco.pasta().escreve("sfnetne.grd", "layout");
    EXPECT_FALSE(atualiza(10, kDia).executou);
    EXPECT_FALSE(atualiza(9, year_month_day{year{2026}, month{1}, day{1}}).executou);
    EXPECT_TRUE(std::filesystem::exists(banco.pasta() / "sfnetne.grd"));
    EXPECT_EQ(config.Opcoes.VERSTRUT, 10);

    // A newer file of the same version upgrades once, finding everything there.
    const auto r = atualiza(10, year_month_day{year{2026}, month{12}, day{14}});
    EXPECT_TRUE(r.executou);
    // The second run that executes finds every table and column already there, so it creates and
    // adds nothing.
    EXPECT_THAT(r.criados, ::testing::IsEmpty());
    EXPECT_THAT(r.adicionados, ::testing::IsEmpty());
    EXPECT_THAT(r.erros, ::testing::IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(banco.pasta() / "sfnetne.grd"));

    // An empty or unreadable date counts as the oldest.
    config.Opcoes.ULTSTRUT = "";
    EXPECT_TRUE(atualiza(10, kDia).executou);
}

TEST_F(AtualizaEstruturaTest, AnOlderSchemaGainsTheLaterColumnsAtTheEndInOrder) {
    // The first schema's item and distribution tables, before any addition.
    banco.executa({
        "CREATE TABLE SNFeTNEI (ID_NOTA INTEGER NOT NULL, NR_ITEM INTEGER NOT NULL, "
        "CD_PROD VARCHAR(60), CD_EAN VARCHAR(30), DS_PROD VARCHAR(120), NR_NCM VARCHAR(30), "
        "NR_CFOP VARCHAR(30), DS_UNID VARCHAR(7), QT_PROD NUMERIC(10,4), VR_UNIT NUMERIC(12,4), "
        "VR_TOTAL NUMERIC(12,3))",
        "CREATE TABLE SNFeTNM (ID_NOTA INTEGER NOT NULL, NR_NOTA INTEGER, DS_SERIE VARCHAR(10), "
        "DT_EMISSAO TIMESTAMP, DT_PROC TIMESTAMP, VR_TOTAL NUMERIC(12,3), NR_CNPJD VARCHAR(20), "
        "NR_CNPJE VARCHAR(20), DS_RAZAOSOCIAL VARCHAR(100), NR_IE VARCHAR(20), "
        "NR_CHAVE VARCHAR(50), TP_OPERACAO VARCHAR(1), ST_NFE INTEGER, ST_MANIFESTO INTEGER, "
        "FG_CIENCIA VARCHAR(1), FG_CONFIRMACAO VARCHAR(1), FG_DESCONHEC VARCHAR(1), "
        "FG_OPNAOREALIZ VARCHAR(1))",
    });
    const auto r = atualiza(10, kDia);
    EXPECT_THAT(r.erros, ::testing::IsEmpty());

    // The last three columns of SNFETNM are the ones missing from its CREATE above. FG_DOWNLOAD
    // and FG_PROC show their VARCHAR lengths, while NR_NSU shows only its name.
    const auto nm = colunas(banco.conexao(), "SNFETNM");
    ASSERT_GE(nm.size(), 3U);
    EXPECT_THAT(std::vector<std::string>(nm.end() - 3, nm.end()),
                ::testing::ElementsAre("FG_DOWNLOAD(1)", "NR_NSU", "FG_PROC(2)"));

    const auto itens = colunas(banco.conexao(), "SNFETNEI");
    // The item table takes index 3 in tabelasEsquema; an equal count means nothing is missing or
    // doubled. The 11 first-schema columns fill positions 0 to 10, so the first addition sits at
    // 11.
    ASSERT_EQ(itens.size(), tabelasEsquema()[3].colunas.size());
    EXPECT_EQ(itens[11], "VR_ICMS");  // the first addition, right after the first schema
    std::vector<std::string> esperadas;
    // Builds the expected tail from camposAdicionados: only SNFETNEI entries, upper-cased and
    // formatted like colunas. Comparing whole vectors then checks the order of the additions as
    // well.
    for (const auto& campo : camposAdicionados()) {
        std::string tabela(campo.tabela);
        for (char& ch : tabela)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (tabela != "SNFETNEI") continue;
        std::string coluna(campo.coluna);
        for (char& ch : coluna)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (campo.tipo.simbolo == TipoColuna::Simbolo::Varchar) {
            coluna += "(" + std::to_string(campo.tipo.tamanho) + ")";
        }
        esperadas.push_back(coluna);
    }
    EXPECT_EQ(std::vector<std::string>(itens.begin() + 11, itens.end()), esperadas);
}

// A database of an older version: the tables without their unique keys on
// the access key, one of them holding a document filed twice.
TEST_F(AtualizaEstruturaTest, RepeatedKeysKeepOnlyTheirTableWithoutTheUniqueKeyAndAreLogged) {
    // The full schema comes first. Dropping the unique access-key indexes then leaves tables like
    // those of an older version. SNFeTNE holds K1 twice, SNFeTNS holds two blanks, two NULLs and
    // one K1, and SNFeTCT holds one K1.
    ASSERT_TRUE(atualiza(10, kDia).executou);
    banco.executa({
        "DROP INDEX XAK1SNFeTNE",
        "DROP INDEX XAK1SNFeTNS",
        "DROP INDEX XAK1SNFeTCT",
        "INSERT INTO snfetne (id_nota, nr_chave) VALUES (1, 'K1')",
        "INSERT INTO snfetne (id_nota, nr_chave) VALUES (2, 'K1')",
        "INSERT INTO snfetne (id_nota, nr_chave) VALUES (3, 'K2')",
        // Blank and missing keys identify nothing and must not count.
        "INSERT INTO snfetns (id_nota, nr_chave) VALUES (1, '')",
        "INSERT INTO snfetns (id_nota, nr_chave) VALUES (2, '')",
        "INSERT INTO snfetns (id_nota, nr_chave) VALUES (3, NULL)",
        "INSERT INTO snfetns (id_nota, nr_chave) VALUES (4, NULL)",
        "INSERT INTO snfetns (id_nota, nr_chave) VALUES (5, 'K1')",
        "INSERT INTO snfetct (id_ct, nr_chave) VALUES (1, 'K1')",
    });
    Conexao& c = banco.conexao();

    const auto r = atualiza(11, kDia);

    EXPECT_TRUE(r.executou);
    EXPECT_THAT(r.erros, ::testing::IsEmpty());
    EXPECT_THAT(prompt.erros, ::testing::IsEmpty());
    EXPECT_EQ(config.Opcoes.VERSTRUT, 11);
    // Only SNFeTNE's index stays missing, because only there does a key repeat. The other two are
    // created in the order TNS then TCT.
    EXPECT_FALSE(existeIndice(c, "XAK1SNFeTNE"));
    EXPECT_TRUE(existeIndice(c, "XAK1SNFeTNS"));
    EXPECT_TRUE(existeIndice(c, "XAK1SNFeTCT"));
    EXPECT_THAT(r.criados, ::testing::ElementsAre("índice XAK1SNFeTNS", "índice XAK1SNFeTCT"));
    ASSERT_EQ(r.avisos.size(), 1u);
    // The warning gives the index, its column, the count of distinct repeated values (1 here, only
    // K1) and the table.
    EXPECT_THAT(r.avisos[0], ::testing::HasSubstr("XAK1SNFeTNE (NR_CHAVE) não criado: 1 valor(es) "
                                                  "repetido(s) em SNFeTNE"));
    // The same refusal is also written to the snfetl table, with tp_log "P".
    const Resultado log =
        c.consulta("SELECT tp_log, ds_log FROM snfetl WHERE ds_log LIKE '%XAK1SNFeTNE%'");
    ASSERT_EQ(log.linhas.size(), 1u);
    EXPECT_EQ(std::get<std::string>(log.linhas[0][0]), "P");

    // Nothing on file was removed; the blank keys became NULL.
    EXPECT_EQ(c.inteiro("SELECT COUNT(*) FROM snfetne"), 3);
    EXPECT_EQ(c.inteiro("SELECT COUNT(*) FROM snfetns WHERE nr_chave IS NULL"), 4);

    // Where the key exists, a second copy is refused; rows without a key
    // are not copies of one another.
    EXPECT_THROW(c.executa("INSERT INTO snfetns (id_nota, nr_chave) VALUES (6, 'K1')"),
                 ErroDuplicidade);
    EXPECT_THROW(c.executa("INSERT INTO snfetct (id_ct, nr_chave) VALUES (2, 'K1')"),
                 ErroDuplicidade);
    EXPECT_NO_THROW(c.executa("INSERT INTO snfetns (id_nota, nr_chave) VALUES (7, NULL)"));
}

// Tables of a version before the search indexes gain them from the next
// upgrade, once: a later upgrade finds them there and spends nothing on them.
TEST_F(AtualizaEstruturaTest, OlderTablesGainTheSearchIndexesOnce) {
    // After the full schema, the search indexes are dropped to mimic tables of an earlier version.
    ASSERT_TRUE(atualiza(10, kDia).executou);
    for (const IndiceAvulso& i : indicesPesquisa()) {
        banco.executa({("DROP INDEX " + std::string(i.nome)).c_str()});
    }
    Conexao& c = banco.conexao();
    for (const IndiceAvulso& i : indicesPesquisa()) ASSERT_FALSE(existeIndice(c, i.nome));

    // Upgrade 11 recreates each index and lists them in criados in indicesPesquisa order. Upgrade
    // 12 then finds them all and creates nothing.
    const auto r = atualiza(11, kDia);
    EXPECT_THAT(r.erros, ::testing::IsEmpty());
    std::vector<std::string> esperados;
    for (const IndiceAvulso& i : indicesPesquisa()) {
        EXPECT_TRUE(existeIndice(c, i.nome)) << i.nome;
        esperados.push_back("índice " + std::string(i.nome));
    }
    EXPECT_EQ(r.criados, esperados);
    EXPECT_THAT(atualiza(12, kDia).criados, ::testing::IsEmpty());
}

TEST_F(AtualizaEstruturaTest, ANewDatabaseGetsTheSchemaWhateverVersionTheSettingsRecord) {
    // Settings of an installation already at this version, over a database
    // file that was just created in place of the one they described.
    config.Opcoes.VERSTRUT = 10;
    config.Opcoes.ULTSTRUT = "13/12/2026";
    ASSERT_FALSE(atualiza(10, kDia).executou);

    ContextoEstrutura ctx{
        banco.conexao(), config,    arquivo, banco.pasta().caminho(),      ModosExecucao{},
        {10, kDia},      progresso, prompt,  banco.pasta() / "sem-quilvar"};
    // bancoNovo forces the run whatever the settings record, so the empty database still gets
    // every table.
    ctx.bancoNovo = true;
    const auto r = atualizaEstrutura(ctx);

    EXPECT_TRUE(r.executou);
    EXPECT_THAT(r.erros, ::testing::IsEmpty());
    for (const Tabela& t : tabelasEsquema()) EXPECT_TRUE(existeTabela(banco.conexao(), t.nome));
}

TEST_F(AtualizaEstruturaTest, ASettingsFileThatCannotBeWrittenLeavesTheSchemaInPlaceAndSaysWhy) {
    // A folder that nobody, root included, can create a file in: one of its
    // parents is a regular file.
    const auto semPasta = banco.pasta().escreve("arquivo", "") / "instalacao";
    ArquivoConfig somenteLeitura{semPasta, std::string(kChavePadrao)};
    ContextoEstrutura ctx{banco.conexao(), config,          somenteLeitura,
                          semPasta,        ModosExecucao{}, {10, kDia},
                          progresso,       prompt,          semPasta / "sem-quilvar"};

    RelatorioEstrutura r;
    // The failure to save the settings is reported in erros, not thrown.
    ASSERT_NO_THROW(r = atualizaEstrutura(ctx));

    EXPECT_TRUE(r.executou);
    for (const Tabela& t : tabelasEsquema()) EXPECT_TRUE(existeTabela(banco.conexao(), t.nome));
    // Applied for this run; the message says why the next start does it again.
    EXPECT_EQ(config.Opcoes.VERSTRUT, 10);
    // Exactly one error. It names the settings file under the folder that cannot be made and adds
    // the reason on a new line, and the prompt is shown the same text.
    ASSERT_EQ(r.erros.size(), 1U);
    EXPECT_THAT(r.erros[0],
                ::testing::StartsWith("A estrutura do banco de dados foi atualizada, mas a versão "
                                      "aplicada não pôde ser gravada em " +
                                      (semPasta / "kvoDEdA.ini").string()));
    EXPECT_THAT(r.erros[0], ::testing::HasSubstr("\nNão foi possível criar o temporário"));
    EXPECT_EQ(prompt.erros, r.erros);
}

// The unit price of the first schema kept 4 decimals; the upgrade widens it
// once, keeping every value, so that a price with the layout's 11 integer
// digits and 7 of its decimals fits.
TEST_F(AtualizaEstruturaTest, AnOlderUnitPriceColumnIsWidenedOnceKeepingItsValues) {
    // The first schema's VR_UNIT is NUMERIC(12,4), holding 12345678.1234.
    banco.executa({
        "CREATE TABLE SNFeTNEI (ID_NOTA INTEGER NOT NULL, NR_ITEM INTEGER NOT NULL, "
        "CD_PROD VARCHAR(60), CD_EAN VARCHAR(30), DS_PROD VARCHAR(120), NR_NCM VARCHAR(30), "
        "NR_CFOP VARCHAR(30), DS_UNID VARCHAR(7), QT_PROD NUMERIC(10,4), VR_UNIT NUMERIC(12,4), "
        "VR_TOTAL NUMERIC(12,3))",
        "INSERT INTO SNFeTNEI (ID_NOTA, NR_ITEM, VR_UNIT) VALUES (1, 1, 12345678.1234)",
    });
    Conexao& c = banco.conexao();
    ASSERT_EQ(escalaColuna(c, "SNFETNEI", "VR_UNIT"), 4);

    const auto r = atualiza(10, kDia);
    EXPECT_THAT(r.erros, ::testing::IsEmpty());
    // The exit items are created new, already wide.
    EXPECT_THAT(r.alargados, ::testing::ElementsAre("SNFETNEI.VR_UNIT NUMERIC(18,7)"));
    EXPECT_EQ(escalaColuna(c, "SNFETNEI", "VR_UNIT"), 7);
    EXPECT_EQ(escalaColuna(c, "SNFETNSI", "VR_UNIT"), 7);

    emTransacao(c, [&] {
        // 99999999999.1234567890 has 11 integer digits and fits. At 7 decimals the eighth decimal,
        // 8, rounds .1234567 up to .1234568. The old value reads back padded to
        // "12345678.1234000".
        c.executa("INSERT INTO snfetnei (id_nota, nr_item, vr_unit) VALUES (1, 2, :v)",
                  {{"v", Decimal{"99999999999.1234567890"}}});
    });
    const auto valores =
        emTransacao(c, [&] { return c.consulta("SELECT vr_unit FROM snfetnei ORDER BY nr_item"); });
    ASSERT_EQ(valores.linhas.size(), 2U);
    EXPECT_EQ(std::get<Decimal>(valores.linhas[0][0]).texto, "12345678.1234000");
    EXPECT_EQ(std::get<Decimal>(valores.linhas[1][0]).texto, "99999999999.1234568");

    // Already wide: a later upgrade leaves the column alone.
    const auto outra = atualiza(11, kDia);
    EXPECT_TRUE(outra.executou);
    EXPECT_THAT(outra.alargados, ::testing::IsEmpty());
    EXPECT_THAT(outra.erros, ::testing::IsEmpty());
}

// Firebird let the old column hold more integer digits than it declared;
// such a row would become unreadable under the new type, so the column stays.
TEST_F(AtualizaEstruturaTest, AUnitPriceColumnHoldingValuesTooLargeIsNotWidened) {
    // -100000000000.5 has 12 integer digits, one more than the 11 that NUMERIC(18,7) allows.
    banco.executa({
        "CREATE TABLE SNFeTNEI (ID_NOTA INTEGER NOT NULL, NR_ITEM INTEGER NOT NULL, "
        "CD_PROD VARCHAR(60), CD_EAN VARCHAR(30), DS_PROD VARCHAR(120), NR_NCM VARCHAR(30), "
        "NR_CFOP VARCHAR(30), DS_UNID VARCHAR(7), QT_PROD NUMERIC(10,4), VR_UNIT NUMERIC(12,4), "
        "VR_TOTAL NUMERIC(12,3))",
        "INSERT INTO SNFeTNEI (ID_NOTA, NR_ITEM, VR_UNIT) VALUES (1, 1, -100000000000.5)",
    });
    const auto r = atualiza(10, kDia);
    // The widening is refused: one error naming SNFETNEI, scale still 4, and the stored value
    // unchanged.
    EXPECT_THAT(r.alargados, ::testing::IsEmpty());
    ASSERT_EQ(r.erros.size(), 1U);
    EXPECT_NE(r.erros[0].find("SNFETNEI"), std::string::npos) << r.erros[0];
    Conexao& c = banco.conexao();
    EXPECT_EQ(escalaColuna(c, "SNFETNEI", "VR_UNIT"), 4);
    const auto valor = emTransacao(c, [&] { return c.consulta("SELECT vr_unit FROM snfetnei"); });
    EXPECT_EQ(std::get<Decimal>(valor.linhas.at(0).at(0)).texto, "-100000000000.5000");
}

// The first manifest tables kept the NSU in a 32-bit INTEGER, where NSU
// 3000000000 came back as -1294967296. SEFAZ's NSUs have 15 digits.
constexpr const char* kManifestoNSUInteiro =
    "CREATE TABLE SNFeTNM (ID_NOTA INTEGER NOT NULL, NR_NOTA INTEGER, DS_SERIE VARCHAR(10), "
    "DT_EMISSAO TIMESTAMP, DT_PROC TIMESTAMP, VR_TOTAL NUMERIC(12,3), NR_CNPJD VARCHAR(20), "
    "NR_CNPJE VARCHAR(20), DS_RAZAOSOCIAL VARCHAR(100), NR_IE VARCHAR(20), "
    "NR_CHAVE VARCHAR(50), NR_NSU INTEGER, TP_OPERACAO VARCHAR(1), ST_NFE INTEGER, "
    "ST_MANIFESTO INTEGER, FG_CIENCIA VARCHAR(1), FG_CONFIRMACAO VARCHAR(1), "
    "FG_DESCONHEC VARCHAR(1), FG_OPNAOREALIZ VARCHAR(1), FG_DOWNLOAD VARCHAR(1))";
// Two old rows in one statement: NSU 2147483647, the largest 32-bit INTEGER, and NSU 17.
constexpr const char* kLinhasNSUInteiro =
    "INSERT INTO SNFeTNM (ID_NOTA, NR_CHAVE, NR_NSU) SELECT 1, 'antiga', 2147483647 "
    "FROM rdb$database UNION ALL SELECT 2, 'outra', 17 FROM rdb$database";

// The rows of the old table are there, and the widest NSUs go in and come
// back as they were.
void esperaNSUsDeQuinzeDigitos(Conexao& c) {
    // NSU 3000000000 exceeds the 32-bit range, and 999999999999999 has 15 digits. Ids come from
    // nsu % 1000 + 10, giving 10 and 1009, distinct from the old ids 1 and 2.
    emTransacao(c, [&] {
        for (const std::int64_t nsu : {std::int64_t{3000000000}, std::int64_t{999999999999999}}) {
            c.executa("INSERT INTO snfetnm (id_nota, nr_chave, nr_nsu) VALUES (:id, 'nova', :nsu)",
                      {{"id", nsu % 1000 + 10}, {"nsu", nsu}});
        }
    });
    const auto r =
        emTransacao(c, [&] { return c.consulta("SELECT nr_nsu FROM snfetnm ORDER BY nr_nsu"); });
    std::vector<std::int64_t> nsus;
    for (const auto& l : r.linhas) nsus.push_back(inteiroDe(l.at(0)));
    // Read back in order, the two old NSUs sit next to the two new ones. The last check does
    // arithmetic in SQL: the smallest NSU above 2147483647 is 3000000000, and minus 1 gives
    // 2999999999, with no 32-bit wrap.
    EXPECT_THAT(nsus, ::testing::ElementsAre(17, 2147483647, 3000000000, 999999999999999));
    EXPECT_EQ(emTransacao(c,
                          [&] {
                              return c.inteiro(
                                  "SELECT MIN(nr_nsu) - 1 FROM snfetnm "
                                  "WHERE nr_nsu > 2147483647");
                          }),
              2999999999);
}

TEST_F(AtualizaEstruturaTest, AnOlderNSUColumnIsWidenedKeepingItsRowsAndThenHoldsFifteenDigits) {
    banco.executa({kManifestoNSUInteiro, kLinhasNSUInteiro});
    Conexao& c = banco.conexao();
    // The old INTEGER column reports precision 9. After widening it reports 15, and it is listed
    // as NUMERIC(15).
    ASSERT_EQ(precisaoColuna(c, "SNFETNM", "NR_NSU"), 9);

    const auto r = atualiza(10, kDia);
    EXPECT_THAT(r.erros, ::testing::IsEmpty());
    EXPECT_THAT(r.alargados, ::testing::ElementsAre("SNFETNM.NR_NSU NUMERIC(15)"));
    EXPECT_EQ(precisaoColuna(c, "SNFETNM", "NR_NSU"), 15);
    esperaNSUsDeQuinzeDigitos(c);

    // Precision 15 is already there, so upgrade 11 runs but widens nothing.
    const auto outra = atualiza(11, kDia);
    EXPECT_TRUE(outra.executou);
    EXPECT_THAT(outra.alargados, ::testing::IsEmpty());

    // A database made now has the wide column from the start.
    BancoTeste novo;
    novo.criaEsquema();
    EXPECT_EQ(precisaoColuna(novo.conexao(), "SNFETNM", "NR_NSU"), 15);
}

// The same widening through a Firebird server (host:path).
TEST(AlargamentoNSUServidorFirebird, AnOlderNSUColumnOnAServerIsWidenedKeepingItsRows) {
    // Runs only when a server is configured, and otherwise skips. It creates a database on the
    // server as SYSDBA and calls alargaDecimais directly, without the rest of the upgrade.
    const auto servidor = teste::servidorFirebird();
    if (!servidor) GTEST_SKIP() << "FISCORA_FB_SERVER não definida";
    const std::string& senha = servidor->senha;
    teste::PastaTemporaria pasta;
    const std::string banco = servidor->banco(pasta, "servidor.fdb");
    Conexao::criaBancoFirebird(banco, "SYSDBA", senha);
    auto c = Conexao::abre(configuraConexao(0, banco, "SYSDBA", senha));
    c->executa(kManifestoNSUInteiro);
    c->executa(kLinhasNSUInteiro);

    RelatorioEstrutura r;
    alargaDecimais(*c, r);
    EXPECT_THAT(r.erros, ::testing::IsEmpty());
    EXPECT_THAT(r.alargados, ::testing::ElementsAre("SNFETNM.NR_NSU NUMERIC(15)"));
    esperaNSUsDeQuinzeDigitos(*c);
}

TEST_F(AtualizaEstruturaTest, AnEmptyDatabaseSettingStopsBeforeAnyWork) {
    // A blank Database setting throws ErroBancoNaoConfigurado rather than returning a report.
    config.DB.Database.clear();
    EXPECT_THROW(atualiza(10, kDia), ErroBancoNaoConfigurado);
}

TEST(NumeroDaVersao, DotsRemoved) {
    // The dots are dropped and the digits are read as one number: "2.5.13" gives 2513, and "0.1.0"
    // gives "010", which is 10. A non-digit part or an empty text gives 0.
    EXPECT_EQ(numeroDaVersao("2.5.13"), 2513);
    EXPECT_EQ(numeroDaVersao("0.1.0"), 10);
    EXPECT_EQ(numeroDaVersao("1.x.0"), 0);
    EXPECT_EQ(numeroDaVersao(""), 0);
}

}  // namespace
}  // namespace fiscora
