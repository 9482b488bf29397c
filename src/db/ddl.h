#pragma once
// The schema turned into the DDL of one engine.
//
// Every statement is returned WITHOUT a terminating ";": the drivers reject
// it in dynamic SQL (Firebird, and Oracle through ODBC). textoScript() adds
// the terminators back when the statements are shown or saved as a script.
//
// Layout of a CREATE TABLE statement, which the tests pin down:
//
//   CREATE TABLE SNFeTNE (
//     ID_NOTA INTEGER NOT NULL,
//     NR_NOTA INTEGER,
//     ...
//     CONSTRAINT SNFeTE_SNFeTNE_D FOREIGN KEY (NR_CNPJD) REFERENCES SNFeTE,
//     ...
//   )
//
// one column or constraint per line, two spaces of indent, ",\n" between
// lines; an inline primary key comes before the foreign keys.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/esquema.h"
#include "db/tipo_banco.h"

namespace fiscora {

// An engine's spelling of the symbolic column types.
struct TiposBanco {
    std::string_view inteiro;
    std::string_view data;  // a date with time of day
    std::string_view hora;
    std::string_view varchar;  // followed by "(n)"
    std::string_view texto;
    std::string_view binario;
    std::string_view sufixoChave;     // after the type of an identifier column
    std::string_view sufixoOpcional;  // after the type of an optional column; may be empty
};

// Throws std::invalid_argument for a value outside the three engines.
TiposBanco defineTipos(TipoBanco tipo);

// "VARCHAR2(20)", "TIMESTAMP", or a literal type as written in the schema.
std::string tipoNoBanco(TipoBanco tipo, const TipoColuna& coluna);

// Creation of one generator (Firebird: CREATE, then SET ... TO 0 as its own
// statement) or sequence (Oracle); nothing on SQL Server, whose identifier
// columns are identities.
std::vector<std::string> comandosGerador(TipoBanco tipo, std::string_view gerador);

// The CREATE TABLE statement alone, without the added columns.
std::string comandoCriaTabela(TipoBanco tipo, const Tabela& tabela);

// Everything that creates one table: CREATE TABLE, then the primary key
// (unless declared inside), then each index.
std::vector<std::string> comandosTabela(TipoBanco tipo, const Tabela& tabela);

// CREATE INDEX, or CREATE UNIQUE INDEX for a unique one (on SQL Server
// filtered to rows without NULLs, as the other engines keep them).
std::string comandoCriaIndice(TipoBanco tipo, std::string_view tabela, const Indice& indice);

// Before a unique index is created on an older table: blank values become
// NULL, since a blank identifies nothing and several of them would keep the
// index from being created (Oracle already stores '' as NULL).
std::vector<std::string> comandosChavesEmBranco(const Tabela& tabela, const Indice& indice);

// How many values of the index's columns more than one row holds (NULLs
// left out): a unique index can be created only when it is 0.
std::string sqlContaRepetidos(const Tabela& tabela, const Indice& indice);

// Run after the tables, each on its own with errors ignored: the indexes
// older schemas lack, the widenings (Firebird syntax, so they fail
// harmlessly elsewhere) and the issue-date indexes.
std::vector<std::string> comandosFinais(TipoBanco tipo);

// Table and column names must be plain identifiers (letters, digits, '_',
// '$'); anything else throws std::invalid_argument, as names cannot be bound.
std::string comandoAdicionaColuna(TipoBanco tipo, std::string_view tabela, std::string_view coluna,
                                  const TipoColuna& tipoColuna);
std::string comandoConcedeAcesso(std::string_view tabela);
// The change of an existing column to a wider type, in each engine's syntax
// (Firebird ALTER ... TYPE, SQL Server ALTER COLUMN, Oracle MODIFY); names
// as for comandoAdicionaColuna.
std::string comandoAlargaColuna(TipoBanco tipo, std::string_view tabela, std::string_view coluna,
                                const TipoColuna& tipoColuna);
// Counts the rows whose value in the column is :limite or more in absolute
// value (the values a narrower integer part would not hold).
std::string consultaForaDoLimite(std::string_view tabela, std::string_view coluna);

// The statements as a script: each followed by ";" and a line feed.
std::string textoScript(std::span<const std::string> comandos);

}  // namespace fiscora
