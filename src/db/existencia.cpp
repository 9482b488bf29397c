/*
 * Checks the catalogue for tables, generators, columns and indexes, and reads a column's scale and
 * precision, using the catalogue query for the connection's engine (sqlExisteTabela and the like).
 * Each read runs in its own transaction through emTransacao, with the names bound as parameters. A
 * count above zero means the object is present. The numeric readers return nothing when the
 * catalogue has no row for the column.
 */
#include "existencia.h"

#include <algorithm>
#include <string>

#include "core/nomes.h"
#include "db/ddl.h"
#include "db/ddl_consultas.h"

namespace fiscora {
namespace {

// Reads through their own short transaction so that objects committed by
// another program in the meantime are seen.
std::int64_t conta(Conexao& conexao, std::string_view sql, const Parametros& parametros) {
    return emTransacao(conexao, [&] { return conexao.inteiro(sql, parametros); });
}

// One number the catalogue keeps of a column (Oracle gives it as a decimal).
std::optional<int> numeroDoCatalogo(Conexao& conexao, std::string_view sql, std::string_view tabela,
                                    std::string_view coluna) {
    const Resultado r = emTransacao(conexao, [&] {
        return conexao.consulta(sql,
                                {{"tabela", maiusculas(tabela)}, {"coluna", maiusculas(coluna)}});
    });
    // No row, or a row with no columns, means the catalogue does not know the column, so the
    // result is nullopt.
    if (r.linhas.empty() || r.linhas.front().empty()) return std::nullopt;
    const Valor& v = r.linhas.front().front();
    if (const auto* n = std::get_if<std::int64_t>(&v)) return static_cast<int>(*n);
    // std::stoi reads only the leading digits, so a text such as "7.0" gives 7. A text with no
    // leading digits throws.
    if (const auto* d = std::get_if<Decimal>(&v)) return std::stoi(d->texto);
    // Any other kind of value gives 0 rather than nothing, so the column still counts as present.
    return 0;
}

}  // namespace

bool existeTabela(Conexao& conexao, std::string_view nome) {
    return conta(conexao, sqlExisteTabela(conexao.tipo()), {{"nome", maiusculas(nome)}}) > 0;
}

bool existeGerador(Conexao& conexao, std::string_view nome) {
    const auto sql = sqlExisteGerador(conexao.tipo());
    // When the engine has no such query, the && short-circuits to false without reading anything.
    return sql && conta(conexao, *sql, {{"nome", maiusculas(nome)}}) > 0;
}

bool existeColuna(Conexao& conexao, std::string_view tabela, std::string_view coluna) {
    return conta(conexao, sqlExisteColuna(conexao.tipo()),
                 {{"tabela", maiusculas(tabela)}, {"coluna", maiusculas(coluna)}}) > 0;
}

bool existeIndice(Conexao& conexao, std::string_view nome) {
    return conta(conexao, sqlExisteIndice(conexao.tipo()), {{"nome", maiusculas(nome)}}) > 0;
}

std::optional<int> escalaColuna(Conexao& conexao, std::string_view tabela,
                                std::string_view coluna) {
    return numeroDoCatalogo(conexao, sqlEscalaColuna(conexao.tipo()), tabela, coluna);
}

std::optional<int> precisaoColuna(Conexao& conexao, std::string_view tabela,
                                  std::string_view coluna) {
    return numeroDoCatalogo(conexao, sqlPrecisaoColuna(conexao.tipo()), tabela, coluna);
}

void concedeAcesso(Conexao& conexao, std::string_view tabela) {
    try {
        emTransacao(conexao, [&] { conexao.executa(comandoConcedeAcesso(tabela)); });
    } catch (const std::exception&) {
        // rolled back by emTransacao; a grant is not worth stopping for
    }
}

}  // namespace fiscora
