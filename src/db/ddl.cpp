/*
 * Turns the schema's tables, indexes and generators into DDL text for Firebird, SQL Server or
 * Oracle. defineTipos supplies each engine's type spellings and column suffixes, and tipoNoBanco
 * maps a column's symbolic type through them. linhaColuna, comandoCriaTabela and comandosTabela
 * build the CREATE TABLE, primary-key and index statements on top of that. The other functions
 * build single maintenance statements and comandosFinais the closing batch. Nothing here touches a
 * connection: every statement comes back as a string, and textoScript joins them into a script.
 */
#include "db/ddl.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <stdexcept>

namespace fiscora {
namespace {

// Names go into the statement text, so anything that could end an
// identifier (quotes, blanks, ";") is refused rather than escaped.
std::string_view identificador(std::string_view nome) {
    auto valido = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '$';
    };
    // A name must be non-empty, must not start with a digit, and may hold only ASCII letters,
    // digits, '_' and '$'; "1X", "A B" and "" all throw. Only the generator and maintenance
    // functions pass names through this check. The table-building functions use the schema's names
    // as they stand.
    bool ok = !nome.empty() && !(nome.front() >= '0' && nome.front() <= '9');
    for (char c : nome) ok = ok && valido(c);
    if (!ok) throw std::invalid_argument(fmt::format("nome inválido em comando SQL: '{}'", nome));
    return nome;
}

std::string listaColunas(const std::vector<std::string_view>& colunas) {
    return fmt::format("({})", fmt::join(colunas, ", "));
}

std::string linhaColuna(TipoBanco tipo, const TiposBanco& tipos, const Coluna& coluna) {
    std::string linha = fmt::format("{} {}", coluna.nome, tipoNoBanco(tipo, coluna.tipo));
    // An identifier column gets the engine's key suffix (NOT NULL, or IDENTITY on SQL Server), and
    // a required one gets NOT NULL. Any other column gets the optional suffix, which is NULL on
    // SQL Server and empty elsewhere. identificador takes precedence over obrigatoria.
    std::string_view sufixo = coluna.identificador ? tipos.sufixoChave
                              : coluna.obrigatoria ? std::string_view("NOT NULL")
                                                   : tipos.sufixoOpcional;
    // An empty suffix adds nothing, so an optional Firebird INTEGER column reads "NR_NOTA INTEGER"
    // with no trailing blank.
    if (!sufixo.empty()) linha += fmt::format(" {}", sufixo);
    return linha;
}

std::string comandoIndice(std::string_view nome, std::string_view tabela,
                          const std::vector<std::string_view>& colunas) {
    return fmt::format("CREATE INDEX {} ON {} {}", nome, tabela, listaColunas(colunas));
}

// "c1 IS NOT NULL AND c2 IS NOT NULL"
std::string semNulos(const std::vector<std::string_view>& colunas) {
    std::vector<std::string> condicoes;
    for (const auto coluna : colunas) condicoes.push_back(fmt::format("{} IS NOT NULL", coluna));
    return fmt::format("{}", fmt::join(condicoes, " AND "));
}

}  // namespace

TiposBanco defineTipos(TipoBanco tipo) {
    // The fields follow TiposBanco's order: integer, date, time, varchar, text, binary, key
    // suffix, optional suffix.
    switch (tipo) {
        case TipoBanco::Firebird:
            return {"INTEGER", "TIMESTAMP",       "TIME",     "VARCHAR",
                    "BLOB",    "BLOB SUB_TYPE 0", "NOT NULL", ""};
        case TipoBanco::SqlServer:
            return {"INTEGER", "DATETIME",       "DATETIME", "VARCHAR",
                    "TEXT",    "VARBINARY(MAX)", "IDENTITY", "NULL"};
        case TipoBanco::Oracle:
            return {"NUMERIC(9)", "TIMESTAMP(0)", "TIMESTAMP(0)", "VARCHAR2",
                    "CLOB",       "BLOB",         "NOT NULL",     ""};
    }
    throw std::invalid_argument(
        fmt::format("tipo de banco desconhecido: {}", static_cast<int>(tipo)));
}

std::string tipoNoBanco(TipoBanco tipo, const TipoColuna& coluna) {
    // A Varchar of size 20 on Oracle gives "VARCHAR2(20)". Literal returns the schema's own text
    // unchanged on every engine.
    const TiposBanco tipos = defineTipos(tipo);
    switch (coluna.simbolo) {
        case TipoColuna::Simbolo::Int:
            return std::string(tipos.inteiro);
        case TipoColuna::Simbolo::Date:
            return std::string(tipos.data);
        case TipoColuna::Simbolo::Time:
            return std::string(tipos.hora);
        case TipoColuna::Simbolo::Varchar:
            return fmt::format("{}({})", tipos.varchar, coluna.tamanho);
        case TipoColuna::Simbolo::Text:
            return std::string(tipos.texto);
        case TipoColuna::Simbolo::Bin:
            return std::string(tipos.binario);
        case TipoColuna::Simbolo::Literal:
            return std::string(coluna.literal);
    }
    throw std::invalid_argument("tipo de coluna desconhecido");
}

std::vector<std::string> comandosGerador(TipoBanco tipo, std::string_view gerador) {
    // Called only for its check, so an invalid name throws before any statement is built.
    identificador(gerador);
    switch (tipo) {
        case TipoBanco::Firebird:
            return {fmt::format("CREATE GENERATOR {}", gerador),
                    fmt::format("SET GENERATOR {} TO 0", gerador)};
        case TipoBanco::Oracle:
            return {fmt::format("CREATE SEQUENCE {}", gerador)};
        case TipoBanco::SqlServer:
            return {};
    }
    throw std::invalid_argument(
        fmt::format("tipo de banco desconhecido: {}", static_cast<int>(tipo)));
}

std::string comandoCriaTabela(TipoBanco tipo, const Tabela& tabela) {
    const TiposBanco tipos = defineTipos(tipo);
    std::vector<std::string> linhas;
    for (const Coluna& coluna : tabela.colunas) {
        if (!coluna.adicionada) linhas.push_back(linhaColuna(tipo, tipos, coluna));
    }
    // When chaveNaCriacao is false, comandosTabela adds the key afterwards with its own ALTER
    // TABLE instead.
    if (tabela.chaveNaCriacao) {
        linhas.push_back(fmt::format("CONSTRAINT {} PRIMARY KEY {}", tabela.chave.nome,
                                     listaColunas(tabela.chave.colunas)));
    }
    for (const ChaveEstrangeira& fk : tabela.estrangeiras) {
        linhas.push_back(fmt::format("CONSTRAINT {} FOREIGN KEY {} REFERENCES {}", fk.nome,
                                     listaColunas(fk.colunas), fk.tabelaReferida));
    }
    // Joining with ",\n  " plus the two leading spaces indents every line. A table with no columns
    // and no constraints still yields "CREATE TABLE X (\n  \n)".
    return fmt::format("CREATE TABLE {} (\n  {}\n)", tabela.nome, fmt::join(linhas, ",\n  "));
}

std::vector<std::string> comandosTabela(TipoBanco tipo, const Tabela& tabela) {
    // CREATE TABLE comes first, because the ALTER TABLE and CREATE INDEX statements after it need
    // the table to exist.
    std::vector<std::string> comandos{comandoCriaTabela(tipo, tabela)};
    if (!tabela.chaveNaCriacao) {
        comandos.push_back(fmt::format("ALTER TABLE {}\nADD CONSTRAINT {} PRIMARY KEY {}",
                                       tabela.nome, tabela.chave.nome,
                                       listaColunas(tabela.chave.colunas)));
    }
    for (const Indice& indice : tabela.indices) {
        comandos.push_back(comandoCriaIndice(tipo, tabela.nome, indice));
    }
    return comandos;
}

std::string comandoCriaIndice(TipoBanco tipo, std::string_view tabela, const Indice& indice) {
    if (!indice.unico) return comandoIndice(indice.nome, tabela, indice.colunas);
    std::string comando = fmt::format("CREATE UNIQUE INDEX {} ON {} {}", indice.nome, tabela,
                                      listaColunas(indice.colunas));
    // Firebird and Oracle leave NULLs out of a unique index by themselves;
    // SQL Server counts NULL as one value and needs the filter.
    if (tipo == TipoBanco::SqlServer) comando += " WHERE " + semNulos(indice.colunas);
    return comando;
}

std::vector<std::string> comandosChavesEmBranco(const Tabela& tabela, const Indice& indice) {
    std::vector<std::string> comandos;
    // There is one UPDATE per column of the index, and each clears that column's '' values
    // independently of the other columns.
    for (const auto coluna : indice.colunas) {
        comandos.push_back(
            fmt::format("UPDATE {} SET {} = NULL WHERE {} = ''", tabela.nome, coluna, coluna));
    }
    return comandos;
}

std::string sqlContaRepetidos(const Tabela& tabela, const Indice& indice) {
    // The same column list serves the SELECT and the GROUP BY. Rows with a NULL in any index
    // column are dropped by the same filter used for SQL Server's unique index. Two rows both
    // holding (1,'X') add 1 to the count.
    const std::string colunas = fmt::format("{}", fmt::join(indice.colunas, ", "));
    return fmt::format(
        "SELECT COUNT(*) FROM (SELECT {} FROM {} WHERE {} GROUP BY {} HAVING COUNT(*) > 1) r",
        colunas, tabela.nome, semNulos(indice.colunas), colunas);
}

std::vector<std::string> comandosFinais(TipoBanco tipo) {
    std::vector<std::string> comandos;
    for (const IndiceAvulso& i : indicesAvulsos()) {
        comandos.push_back(comandoIndice(i.nome, i.tabela, i.colunas));
    }
    // Each widening runs on its own: one table lacking the column must not
    // keep the other from being widened.
    for (const AlteracaoTipo& a : alteracoesTipo()) {
        // The widening always uses Firebird's ALTER ... TYPE syntax, whatever `tipo` is; only the
        // type name follows the engine.
        comandos.push_back(fmt::format("ALTER TABLE {} ALTER {} TYPE {}", a.tabela, a.coluna,
                                       tipoNoBanco(tipo, a.tipo)));
    }
    for (const IndiceAvulso& i : indicesDataEmissao()) {
        comandos.push_back(comandoIndice(i.nome, i.tabela, i.colunas));
    }
    return comandos;
}

std::string comandoAdicionaColuna(TipoBanco tipo, std::string_view tabela, std::string_view coluna,
                                  const TipoColuna& tipoColuna) {
    // Both names go through identificador, so "X;Y" throws std::invalid_argument before any text
    // is built.
    return fmt::format("ALTER TABLE {} ADD {} {}", identificador(tabela), identificador(coluna),
                       tipoNoBanco(tipo, tipoColuna));
}

std::string comandoAlargaColuna(TipoBanco tipo, std::string_view tabela, std::string_view coluna,
                                const TipoColuna& tipoColuna) {
    // Each engine gets its own syntax: a Varchar of size 60 on Oracle gives "ALTER TABLE T MODIFY
    // C VARCHAR2(60)".
    const std::string novo = tipoNoBanco(tipo, tipoColuna);
    switch (tipo) {
        case TipoBanco::Firebird:
            return fmt::format("ALTER TABLE {} ALTER {} TYPE {}", identificador(tabela),
                               identificador(coluna), novo);
        case TipoBanco::SqlServer:
            // Without NULL the column would turn NOT NULL.
            return fmt::format("ALTER TABLE {} ALTER COLUMN {} {} NULL", identificador(tabela),
                               identificador(coluna), novo);
        case TipoBanco::Oracle:
            return fmt::format("ALTER TABLE {} MODIFY {} {}", identificador(tabela),
                               identificador(coluna), novo);
    }
    throw std::invalid_argument(
        fmt::format("tipo de banco desconhecido: {}", static_cast<int>(tipo)));
}

// With :limite bound to 1000000000, both 1000000000 and -1000000000 are counted, because ABS makes
// the check symmetric.
std::string consultaForaDoLimite(std::string_view tabela, std::string_view coluna) {
    // Typed by the cast, not by the column: against an INTEGER column the
    // engine would make the parameter an INTEGER, too narrow for the limit.
    return fmt::format("SELECT COUNT(*) FROM {} WHERE ABS({}) >= CAST(:limite AS NUMERIC(18,0))",
                       identificador(tabela), identificador(coluna));
}

std::string comandoConcedeAcesso(std::string_view tabela) {
    return fmt::format("GRANT ALL ON {} TO PUBLIC", identificador(tabela));
}

std::string textoScript(std::span<const std::string> comandos) {
    std::string script;
    // An empty input gives an empty script; {"A","B"} gives "A;\nB;\n".
    for (const std::string& comando : comandos) script += comando + ";\n";
    return script;
}

}  // namespace fiscora
