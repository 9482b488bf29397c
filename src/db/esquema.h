#pragma once
// The database schema, written once as data. The DDL of every engine, the
// column additions of the upgrade and the checks in the tests are all derived
// from these definitions, so a table changes in one place only.
//
// Names are kept in the case the DDL writes them ("SNFeTNE"); the engines
// fold unquoted names to one case, so DML may use "snfetne" for the same table.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace fiscora {

// A column type in engine-neutral form. Symbolic types become each engine's
// own word (see DefineTipos); literal types such as "NUMERIC(18, 4)" are the
// same on every engine and are written exactly as stored here.
struct TipoColuna {
    enum class Simbolo : std::uint8_t { Int, Date, Time, Varchar, Text, Bin, Literal };

    Simbolo simbolo = Simbolo::Int;
    int tamanho = 0;           // VARCHAR only
    std::string_view literal;  // Literal only

    bool operator==(const TipoColuna&) const = default;
};

constexpr TipoColuna tipoInt() {
    return {TipoColuna::Simbolo::Int, 0, {}};
}
constexpr TipoColuna tipoData() {
    return {TipoColuna::Simbolo::Date, 0, {}};
}
constexpr TipoColuna tipoHora() {
    return {TipoColuna::Simbolo::Time, 0, {}};
}
constexpr TipoColuna tipoVarchar(int tamanho) {
    return {TipoColuna::Simbolo::Varchar, tamanho, {}};
}
constexpr TipoColuna tipoTexto() {
    return {TipoColuna::Simbolo::Text, 0, {}};
}
constexpr TipoColuna tipoBinario() {
    return {TipoColuna::Simbolo::Bin, 0, {}};
}
constexpr TipoColuna tipoLiteral(std::string_view texto) {
    return {TipoColuna::Simbolo::Literal, 0, texto};
}

// An NSU: SEFAZ numbers the documents of a company with up to 15 digits,
// past what a 32-bit INTEGER holds. NUMERIC(15) is a 64-bit integer on
// Firebird and an exact integer on the other engines.
inline constexpr int kDigitosNSU = 15;
inline constexpr TipoColuna kTipoNSU = tipoLiteral("NUMERIC(15)");

struct Coluna {
    std::string_view nome;
    TipoColuna tipo;
    bool obrigatoria = false;
    // Filled from a generator/sequence, or by the engine (identity) on SQL Server.
    bool identificador = false;
    // Not in the CREATE statement: appended by the column additions, so that
    // old and new databases end with the same layout.
    bool adicionada = false;
};

struct ChavePrimaria {
    std::string_view nome;
    std::vector<std::string_view> colunas;
};

struct ChaveEstrangeira {
    std::string_view nome;
    std::vector<std::string_view> colunas;
    std::string_view tabelaReferida;  // always refers to that table's primary key
};

struct Indice {
    std::string_view nome;
    std::vector<std::string_view> colunas;
    // Refuses a second row with the same values; rows whose (single) column
    // is NULL are left out on every engine, so key-less rows never collide.
    bool unico = false;
};

struct Tabela {
    std::string_view nome;
    std::vector<Coluna> colunas;  // creation order; added columns last, in addition order
    ChavePrimaria chave;
    std::vector<ChaveEstrangeira> estrangeiras;
    std::vector<Indice> indices;
    // The key is a clause of the CREATE statement instead of a later ALTER.
    bool chaveNaCriacao = false;
    // Generator/sequence that feeds the identifier column; empty when the
    // inserting side supplies the value (or the table has no identifier).
    std::string_view gerador;

    // Case-insensitive lookup; nullptr when absent.
    const Coluna* coluna(std::string_view nomeColuna) const;
};

// One call of the column additions: names in the case the upgrade writes them.
struct CampoAdicionado {
    std::string_view tabela;
    std::string_view coluna;
    TipoColuna tipo;
};

// An index created outside any table definition, tried on every upgrade and
// allowed to fail when it already exists.
struct IndiceAvulso {
    std::string_view nome;
    std::string_view tabela;
    std::vector<std::string_view> colunas;
};

// A numeric column that older schemas created with fewer decimals or fewer
// integer digits than the values it must hold, widened on every engine by
// the upgrade (once: only while the column's scale is below `escala` or its
// integer digits below `precisao` - `escala`).
struct AlargamentoDecimal {
    std::string_view tabela;
    std::string_view coluna;
    TipoColuna tipo;   // a literal NUMERIC(p,s)
    int precisao = 0;  // the p of `tipo`
    int escala = 0;    // the s of `tipo`
};

// Widening of a column that older schemas created narrower.
struct AlteracaoTipo {
    std::string_view tabela;
    std::string_view coluna;
    TipoColuna tipo;
};

// Every table, in creation order (referenced tables come first).
const std::vector<Tabela>& tabelasEsquema();
// Case-insensitive lookup; nullptr when absent.
const Tabela* procuraTabela(std::string_view nome);

// Generators (Firebird) / sequences (Oracle), in creation order.
std::span<const std::string_view> geradoresEsquema();

// The column additions of the upgrade, in the order they run. A call for a
// column that already exists does nothing, so the list may name columns that
// new databases create and may repeat an entry.
const std::vector<CampoAdicionado>& camposAdicionados();

// Run after the tables are created, each on its own, errors ignored: first
// the indexes that older schemas lack, then the type widenings, then the
// issue-date indexes (every document search filters by issue date).
const std::vector<IndiceAvulso>& indicesAvulsos();
const std::vector<AlteracaoTipo>& alteracoesTipo();
const std::vector<IndiceAvulso>& indicesDataEmissao();

// The indexes the searches of the desktop read through on a large store:
// the pick lists walk the parties' names in order, and the manifestation
// reminders at every start read only the authorised notes of their window
// that wait for a manifestation. Tables of any age lack them until the
// upgrade creates each one, once, when it is missing.
const std::vector<IndiceAvulso>& indicesPesquisa();

// The numeric widenings, in the order the upgrade runs them, after the
// column additions.
const std::vector<AlargamentoDecimal>& alargamentosDecimais();

// Saved grid layouts, in the program folder, discarded by an upgrade because
// they may name columns of the old layout.
std::span<const std::string_view> arquivosLayoutGrade();

}  // namespace fiscora
