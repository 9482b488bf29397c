/*
 * Checks the static schema description without a database: the creation order of tables and
 * generators, key, foreign-key and index columns, name uniqueness and length, identity columns,
 * and the list of columns added to older databases, including its exact order and types. Tables
 * are walked in tabelasEsquema order, and a table counts as seen only after its own checks, so a
 * foreign key can point only to an earlier table. Names are compared after uppercasing, since the
 * lists mix cases, such as snfetu and SNFETNE.
 */
#include "db/esquema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace fiscora {
namespace {

// Uppercases ASCII letters only and leaves other bytes unchanged, so comparisons do not depend on
// the locale.
std::string maiusculas(std::string_view nome) {
    std::string s(nome);
    for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return s;
}

std::vector<std::string_view> nomesTabelas() {
    std::vector<std::string_view> nomes;
    for (const Tabela& t : tabelasEsquema()) nomes.push_back(t.nome);
    return nomes;
}

// True only for a column present at CREATE time: one that exists and is not marked adicionada. A
// missing column counts as not created.
bool criada(const Tabela& t, std::string_view coluna) {
    const Coluna* c = t.coluna(coluna);
    return c != nullptr && !c->adicionada;
}

TEST(Esquema, TablesInCreationOrder) {
    EXPECT_EQ(nomesTabelas(), (std::vector<std::string_view>{
                                  "SNFeTM",   "SNFeTE",     "SNFeTNE",  "SNFeTNEI",  "SNFeTNEF",
                                  "SNFeTNS",  "SNFeTNSI",   "SNFeTNSF", "SNFeTCT",   "SNFeTCTF",
                                  "SNFeTCTN", "SNFeTL",     "SNFeTU",   "SNFeTNM",   "SNFeTNME",
                                  "SNFeTNC",  "SNFETNMQLV", "SNFeTSAT", "SNFeTSATI", "SNFeTSATF"}));
    EXPECT_EQ(std::vector<std::string_view>(geradoresEsquema().begin(), geradoresEsquema().end()),
              (std::vector<std::string_view>{"gn_snfetns_id_nota", "gn_snfetne_id_nota",
                                             "gn_snfetct_id_ct", "gn_snfetl_id_log",
                                             "gn_snfetnm_id_nota"}));
}

// Firebird needs NOT NULL key columns, and FK clauses and table indexes run
// inside or right after CREATE, before any column is added.
TEST(Esquema, KeysAndIndexesUseCreatedColumnsOfEarlierTables) {
    // Uppercased names of the tables already checked; each table is inserted after its own checks,
    // so a foreign key to its own table fails.
    std::set<std::string> vistas;
    for (const Tabela& t : tabelasEsquema()) {
        SCOPED_TRACE(std::string(t.nome));
        ASSERT_FALSE(t.chave.colunas.empty());
        for (auto nome : t.chave.colunas) {
            ASSERT_TRUE(criada(t, nome)) << nome;
            const Coluna* c = t.coluna(nome);
            EXPECT_TRUE(c->obrigatoria || c->identificador) << nome;
        }
        for (const ChaveEstrangeira& fk : t.estrangeiras) {
            SCOPED_TRACE(std::string(fk.nome));
            ASSERT_TRUE(vistas.count(maiusculas(fk.tabelaReferida)));
            const Tabela* referida = procuraTabela(fk.tabelaReferida);
            // Foreign-key columns pair by position with the referenced primary key's columns, so
            // the counts must agree and each pair's types must match.
            ASSERT_EQ(fk.colunas.size(), referida->chave.colunas.size());
            for (std::size_t i = 0; i < fk.colunas.size(); ++i) {
                ASSERT_TRUE(criada(t, fk.colunas[i])) << fk.colunas[i];
                EXPECT_EQ(t.coluna(fk.colunas[i])->tipo,
                          referida->coluna(referida->chave.colunas[i])->tipo);
            }
        }
        for (const Indice& i : t.indices) {
            for (auto nome : i.colunas) EXPECT_TRUE(criada(t, nome)) << i.nome << " " << nome;
        }
        vistas.insert(maiusculas(t.nome));
    }
}

TEST(Esquema, NamesAreUniqueAndFitEveryEngine) {
    std::set<std::string> tabelas;
    std::set<std::string> objetos;  // keys and indexes share one namespace on Oracle
    // A name must be non-empty and at most 30 characters long.
    auto nomeValido = [](std::string_view nome) { return !nome.empty() && nome.size() <= 30; };
    for (const Tabela& t : tabelasEsquema()) {
        SCOPED_TRACE(std::string(t.nome));
        EXPECT_TRUE(tabelas.insert(maiusculas(t.nome)).second);
        EXPECT_TRUE(nomeValido(t.nome) && nomeValido(t.chave.nome));
        EXPECT_TRUE(objetos.insert(maiusculas(t.chave.nome)).second) << t.chave.nome;
        for (const auto& fk : t.estrangeiras) {
            EXPECT_TRUE(objetos.insert(maiusculas(fk.nome)).second) << fk.nome;
            EXPECT_TRUE(nomeValido(fk.nome)) << fk.nome;
        }
        for (const auto& i : t.indices) {
            EXPECT_TRUE(objetos.insert(maiusculas(i.nome)).second) << i.nome;
            EXPECT_TRUE(nomeValido(i.nome)) << i.nome;
        }
        std::set<std::string> colunas;  // also rules out a column both created and added
        for (const Coluna& c : t.colunas) {
            EXPECT_TRUE(colunas.insert(maiusculas(c.nome)).second) << c.nome;
            EXPECT_TRUE(nomeValido(c.nome)) << c.nome;
        }
    }
    // The issue-date and search indexes share the object namespace with keys and table indexes, so
    // none of them may reuse any earlier name.
    for (const auto& i : indicesDataEmissao()) {
        EXPECT_TRUE(objetos.insert(maiusculas(i.nome)).second) << i.nome;
    }
    for (const auto& i : indicesPesquisa()) {
        EXPECT_TRUE(objetos.insert(maiusculas(i.nome)).second) << i.nome;
        EXPECT_TRUE(nomeValido(i.nome)) << i.nome;
    }
}

TEST(Esquema, IdentifierColumnsAndTheirGenerators) {
    // Counts how many tables use each generator; the checks at the end require every listed
    // generator to be used exactly once and no unlisted one to appear.
    std::map<std::string_view, int> usos;
    for (const Tabela& t : tabelasEsquema()) {
        SCOPED_TRACE(std::string(t.nome));
        auto n = std::count_if(t.colunas.begin(), t.colunas.end(),
                               [](const Coluna& c) { return c.identificador; });
        ASSERT_LE(n, 1);  // SQL Server allows one identity per table
        // An identity column must be an int and the table's whole primary key.
        if (n == 1) {
            const Coluna& c = *std::find_if(t.colunas.begin(), t.colunas.end(),
                                            [](const Coluna& x) { return x.identificador; });
            EXPECT_EQ(c.tipo, tipoInt());
            EXPECT_EQ(t.chave.colunas, std::vector<std::string_view>{c.nome});
        }
        // A table with a generator must have exactly one identity column.
        if (!t.gerador.empty()) {
            EXPECT_EQ(n, 1);
            ++usos[t.gerador];
        }
    }
    // SNFETNMQLV is the case of an identity column with no generator.
    EXPECT_EQ(procuraTabela("snfetnmqlv")->coluna("id_nota")->identificador, true);
    EXPECT_TRUE(procuraTabela("snfetnmqlv")->gerador.empty());
    ASSERT_EQ(usos.size(), geradoresEsquema().size());
    // usos[g] inserts a zero for a listed generator that was never used, so that case fails here
    // rather than passing silently.
    for (auto g : geradoresEsquema()) EXPECT_EQ(usos[g], 1) << g;
}

TEST(Esquema, AddedColumnsMatchTheAdditionList) {
    // First position of each (table, column) in the list.
    std::map<std::pair<std::string, std::string>, std::size_t> posicao;
    const auto& campos = camposAdicionados();
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const CampoAdicionado& a = campos[i];
        SCOPED_TRACE(std::string(a.tabela) + "." + std::string(a.coluna));
        const Tabela* t = procuraTabela(a.tabela);
        ASSERT_NE(t, nullptr);
        const Coluna* c = t->coluna(a.coluna);
        ASSERT_NE(c, nullptr);
        // The one deliberate difference: older tables get FG_PROC wider.
        if (maiusculas(a.coluna) != "FG_PROC") {
            EXPECT_EQ(a.tipo, c->tipo);
        }
        // emplace keeps the first position when a pair repeats, as SNFETNE.NR_PROTOCOLO does at 10
        // and 12.
        posicao.emplace(std::pair{maiusculas(a.tabela), maiusculas(a.coluna)}, i);
    }
    for (const Tabela& t : tabelasEsquema()) {
        SCOPED_TRACE(std::string(t.nome));
        // Within each table, every created column must come before any added one, and added
        // columns must follow the order of their first positions in the addition list.
        bool jaAdicionada = false;
        std::size_t anterior = 0;
        for (const Coluna& c : t.colunas) {
            if (!c.adicionada) {
                EXPECT_FALSE(jaAdicionada) << c.nome << " created after an added column";
                continue;
            }
            auto it = posicao.find({maiusculas(t.nome), maiusculas(c.nome)});
            ASSERT_NE(it, posicao.end()) << c.nome << " is never added";
            if (jaAdicionada) {
                // A strict increase: columns found at positions 10 and then 13 pass, but the same
                // two in the reverse order fail.
                EXPECT_GT(it->second, anterior) << c.nome;
            }
            jaAdicionada = true;
            anterior = it->second;
        }
    }
}

TEST(Esquema, AdditionListOrder) {
    const auto& c = camposAdicionados();
    // The exact length pins the indices checked below, so adding or removing an entry means
    // updating them.
    ASSERT_EQ(c.size(), 165u);
    auto e = [&](std::size_t i) {
        return std::string(c[i].tabela) + "." + std::string(c[i].coluna);
    };
    EXPECT_EQ(e(0), "snfetu.ds_acesso");
    EXPECT_EQ(c[0].tipo, tipoBinario());
    EXPECT_EQ(e(1), "SNFETNE.ST_NFE");
    EXPECT_EQ(e(2), "SNFETNS.ST_NFE");
    EXPECT_EQ(c[2].tipo, tipoInt());
    EXPECT_EQ(e(10), "SNFETNE.NR_PROTOCOLO");
    EXPECT_EQ(e(12), "SNFETNE.NR_PROTOCOLO");  // kept twice
    EXPECT_EQ(e(13), "SNFETNE.DS_VERSAO");
    EXPECT_EQ(c[20].tipo, tipoLiteral("NUMERIC(12,4)"));

    // The first entry whose column is exactly VR_ICMS_CSOSN anchors a block: it is in snfetnsi,
    // and 44 places later the same column starts the snfetnei entries.
    auto passo9 =
        std::find_if(c.begin(), c.end(), [](const auto& a) { return a.coluna == "VR_ICMS_CSOSN"; });
    ASSERT_NE(passo9, c.end());
    EXPECT_EQ(passo9->tabela, "snfetnsi");
    EXPECT_EQ(passo9->tipo, tipoVarchar(3));
    EXPECT_EQ(passo9[1].tipo, tipoLiteral("numeric(18,4)"));
    EXPECT_EQ(passo9[43].coluna, "VR_COFINS_qBCProd");
    EXPECT_EQ(passo9[44].tabela, "snfetnei");
    EXPECT_EQ(passo9[44].coluna, "VR_ICMS_CSOSN");

    // The last four entries, including SNFETNM.FG_PROC at the VARCHAR(2) width.
    EXPECT_EQ(e(161), "SNFETNM.NR_NSU");
    EXPECT_EQ(e(162), "SNFETNMQLV.DT_INCLUSAO");
    EXPECT_EQ(e(163), "SNFETNM.FG_PROC");
    EXPECT_EQ(c[163].tipo, tipoVarchar(2));
    EXPECT_EQ(e(164), "SNFETE.NR_IE");
    EXPECT_EQ(c[164].tipo, tipoVarchar(20));
}

// The trailing indexes repeat table indexes for old databases; the issue-date
// ones are new and may use any column an upgraded table ends with.
TEST(Esquema, TrailingIndexesReferToRealColumns) {
    // Each trailing index must equal an index in its table's definition, with the same name and
    // the same columns in the same order.
    for (const IndiceAvulso& i : indicesAvulsos()) {
        SCOPED_TRACE(std::string(i.nome));
        const Tabela* t = procuraTabela(i.tabela);
        ASSERT_NE(t, nullptr);
        auto igual = std::find_if(t->indices.begin(), t->indices.end(), [&](const Indice& x) {
            return x.nome == i.nome && x.colunas == i.colunas;
        });
        EXPECT_NE(igual, t->indices.end());
    }
    // Issue-date and search indexes only need to name columns the table ends with, whether created
    // or added.
    for (const IndiceAvulso& i : indicesDataEmissao()) {
        const Tabela* t = procuraTabela(i.tabela);
        ASSERT_NE(t, nullptr) << i.tabela;
        for (auto c : i.colunas) EXPECT_NE(t->coluna(c), nullptr) << i.nome;
    }
    for (const IndiceAvulso& i : indicesPesquisa()) {
        const Tabela* t = procuraTabela(i.tabela);
        ASSERT_NE(t, nullptr) << i.tabela;
        for (auto c : i.colunas) EXPECT_NE(t->coluna(c), nullptr) << i.nome;
    }
    // Each type change must match the type the table's definition ends with.
    for (const AlteracaoTipo& a : alteracoesTipo()) {
        const Tabela* t = procuraTabela(a.tabela);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->coluna(a.coluna), nullptr);
        EXPECT_EQ(t->coluna(a.coluna)->tipo, a.tipo);
    }
}

}  // namespace
}  // namespace fiscora
