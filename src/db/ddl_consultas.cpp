/*
 * Returns, for each engine, the catalogue query that checks whether a table, generator, column or
 * index exists, or that reads a column's scale or precision. Each function is a switch over
 * TipoBanco that yields a fixed SQL literal. Names travel as :nome, or as :tabela and :coluna,
 * bound parameters. A value outside the three engines throws std::invalid_argument. The texts are
 * string_views of literals, so they stay valid for the whole run.
 */
#include "db/ddl_consultas.h"

#include <stdexcept>

namespace fiscora {

std::string_view sqlExisteTabela(TipoBanco tipo) {
    switch (tipo) {
        case TipoBanco::Firebird:
            return "select count(*) from rdb$relations where trim(rdb$relation_name) = :nome";
        case TipoBanco::SqlServer:
            // sysobjects is matched by name alone, with no condition on the object's type.
            return "select count(*) from sysobjects where name = :nome";
        case TipoBanco::Oracle:
            return "select count(*) from user_tables where table_name = :nome";
    }
    throw std::invalid_argument("tipo de banco desconhecido");
}

// SQL Server gets nullopt instead of a query, so callers must check before running it.
std::optional<std::string_view> sqlExisteGerador(TipoBanco tipo) {
    switch (tipo) {
        case TipoBanco::Firebird:
            return "SELECT COUNT(*) FROM RDB$GENERATORS WHERE TRIM(RDB$GENERATOR_NAME) = :nome";
        case TipoBanco::SqlServer:
            return std::nullopt;
        case TipoBanco::Oracle:
            return "SELECT COUNT(*) FROM user_sequences WHERE sequence_name = :nome";
    }
    throw std::invalid_argument("tipo de banco desconhecido");
}

std::string_view sqlExisteColuna(TipoBanco tipo) {
    switch (tipo) {
        case TipoBanco::Firebird:
            return "SELECT COUNT(*) FROM rdb$relation_fields a"
                   " WHERE TRIM(a.rdb$relation_name) = :tabela"
                   " AND TRIM(a.rdb$field_name) = :coluna";
        // INFORMATION_SCHEMA rather than sp_columns: a procedure call cannot
        // take bound parameters through every ODBC driver, a query can.
        case TipoBanco::SqlServer:
            // Only TABLE_NAME and COLUMN_NAME are matched, with no TABLE_SCHEMA condition.
            return "SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS"
                   " WHERE TABLE_NAME = :tabela AND COLUMN_NAME = :coluna";
        case TipoBanco::Oracle:
            // user_tab_columns lists only the connected user's own tables.
            return "SELECT COUNT(*) FROM user_tab_columns b"
                   " WHERE b.table_name = :tabela AND b.column_name = :coluna";
    }
    throw std::invalid_argument("tipo de banco desconhecido");
}

std::string_view sqlExisteIndice(TipoBanco tipo) {
    switch (tipo) {
        case TipoBanco::Firebird:
            return "SELECT COUNT(*) FROM rdb$indices WHERE TRIM(rdb$index_name) = :nome";
        // SQL Server keeps names as written; its usual collation compares
        // them without regard to case.
        case TipoBanco::SqlServer:
            return "SELECT COUNT(*) FROM sys.indexes WHERE name = :nome";
        case TipoBanco::Oracle:
            return "SELECT COUNT(*) FROM user_indexes WHERE index_name = :nome";
    }
    throw std::invalid_argument("tipo de banco desconhecido");
}

std::string_view sqlEscalaColuna(TipoBanco tipo) {
    switch (tipo) {
        // A NUMERIC(15,2) column, stored with scale -2, comes back as 2; a column whose scale is
        // NULL comes back as 0.
        case TipoBanco::Firebird:
            // Firebird keeps the scale negative.
            return "SELECT -COALESCE(b.rdb$field_scale, 0) FROM rdb$relation_fields a"
                   " JOIN rdb$fields b ON b.rdb$field_name = a.rdb$field_source"
                   " WHERE TRIM(a.rdb$relation_name) = :tabela"
                   " AND TRIM(a.rdb$field_name) = :coluna";
        case TipoBanco::SqlServer:
            return "SELECT COALESCE(NUMERIC_SCALE, 0) FROM INFORMATION_SCHEMA.COLUMNS"
                   " WHERE TABLE_NAME = :tabela AND COLUMN_NAME = :coluna";
        case TipoBanco::Oracle:
            return "SELECT COALESCE(b.data_scale, 0) FROM user_tab_columns b"
                   " WHERE b.table_name = :tabela AND b.column_name = :coluna";
    }
    throw std::invalid_argument("tipo de banco desconhecido");
}

std::string_view sqlPrecisaoColuna(TipoBanco tipo) {
    switch (tipo) {
        // NULLIF turns a stored precision of 0 into NULL so that the type-based default applies. A
        // plain INTEGER gives 9, a NUMERIC(15,2) gives its stored 15, and a type other than 7, 8
        // or 16 with no precision gives 0.
        case TipoBanco::Firebird:
            // Field types 7, 8 and 16 are SMALLINT, INTEGER and BIGINT,
            // which carry a precision only when declared NUMERIC/DECIMAL.
            return "SELECT COALESCE(NULLIF(b.rdb$field_precision, 0),"
                   " CASE b.rdb$field_type WHEN 7 THEN 4 WHEN 8 THEN 9 WHEN 16 THEN 18"
                   " ELSE 0 END) FROM rdb$relation_fields a"
                   " JOIN rdb$fields b ON b.rdb$field_name = a.rdb$field_source"
                   " WHERE TRIM(a.rdb$relation_name) = :tabela"
                   " AND TRIM(a.rdb$field_name) = :coluna";
        case TipoBanco::SqlServer:
            // COALESCE gives 0 for a non-numeric column, whose NUMERIC_PRECISION is NULL.
            return "SELECT COALESCE(NUMERIC_PRECISION, 0) FROM INFORMATION_SCHEMA.COLUMNS"
                   " WHERE TABLE_NAME = :tabela AND COLUMN_NAME = :coluna";
        case TipoBanco::Oracle:
            // A NUMBER declared without precision holds 38 digits.
            return "SELECT COALESCE(b.data_precision, 38) FROM user_tab_columns b"
                   " WHERE b.table_name = :tabela AND b.column_name = :coluna";
    }
    throw std::invalid_argument("tipo de banco desconhecido");
}

// The names are matched by prefix against the upper-case form Firebird stores, and are trimmed for
// output.
std::string_view sqlTabelasSnfet() {
    return "select trim(rdb$relation_name) as TABELA from rdb$relations"
           " where rdb$relation_name like 'SNFET%'";
}

}  // namespace fiscora
