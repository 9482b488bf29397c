/*
 * Builds and runs inserts whose key column comes from the engine. On Firebird and Oracle the next
 * value is first drawn from a generator or sequence and inserted explicitly. On SQL Server the
 * identity column is left out and read back through OUTPUT INSERTED. Table, column and generator
 * names are checked by nomeSimples before being concatenated into the text, while values are bound
 * as ":name" parameters.
 */
#include "db/identificador.h"

#include <algorithm>
#include <stdexcept>

#include "core/nomes.h"

namespace fiscora {
namespace {

// Names are written into the statement text, so only plain identifiers pass.
std::string_view nomeSimples(std::string_view nome, const char* oQue) {
    const auto letra = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    // The first character must be an ASCII letter or '_', and the rest may also be digits or '$'.
    // So "gn_x1" passes, while "1abc" or "a b" throw invalid_argument.
    const bool valido =
        !nome.empty() && letra(nome.front()) && std::all_of(nome.begin(), nome.end(), [&](char c) {
            return letra(c) || (c >= '0' && c <= '9') || c == '$';
        });
    if (!valido) {
        throw std::invalid_argument(std::string(oQue) + " inválido: \"" + std::string(nome) + "\"");
    }
    return nome;
}

// A generator "gn_<table>_<key>" feeds the column <KEY>: gn_snfetct_id_ct
// draws "ID_CT".
std::string colunaDoGerador(std::string_view gerador) {
    std::string_view resto = gerador;
    // Two underscore-separated parts are skipped. With fewer than two underscores, or nothing
    // after the second one, the result is "ID": "gn_snfetnm" gives "ID".
    for (int i = 0; i < 2; ++i) {
        const auto p = resto.find('_');
        if (p == resto.npos) return "ID";
        resto.remove_prefix(p + 1);
    }
    std::string coluna(resto);
    for (char& c : coluna) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return coluna.empty() ? std::string("ID") : coluna;
}

}  // namespace

std::optional<std::string> SQLProximoId(TipoBanco tipo, std::string_view gerador) {
    nomeSimples(gerador, "Gerador");
    switch (tipo) {
        case TipoBanco::Firebird:
            // The quoted alias names the result column after the key the generator feeds.
            return "SELECT GEN_ID(" + std::string(gerador) + ", 1) \"" + colunaDoGerador(gerador) +
                   "\" FROM rdb$database";
        case TipoBanco::Oracle:
            return "SELECT " + std::string(gerador) + ".NEXTVAL FROM dual";
        case TipoBanco::SqlServer:
            break;
    }
    return std::nullopt;
}

std::optional<std::string> expressaoProximoId(TipoBanco tipo, std::string_view gerador) {
    nomeSimples(gerador, "Gerador");
    switch (tipo) {
        case TipoBanco::Firebird:
            return "GEN_ID(" + std::string(gerador) + ", 1)";
        case TipoBanco::Oracle:
            return std::string(gerador) + ".NEXTVAL";
        case TipoBanco::SqlServer:
            break;
    }
    return std::nullopt;
}

std::optional<std::int64_t> proximoId(Conexao& conexao, std::string_view gerador) {
    const auto sql = SQLProximoId(conexao.tipo(), gerador);
    if (!sql) return std::nullopt;
    return conexao.inteiro(*sql);
}

std::string SQLInsereComIdentificador(TipoBanco tipo, std::string_view tabela,
                                      std::string_view colunaId,
                                      const std::vector<std::string>& colunas) {
    nomeSimples(tabela, "Tabela");
    nomeSimples(colunaId, "Coluna");
    std::vector<std::string> nomes;
    // SQL Server fills the identity column itself, so it is not listed there.
    if (tipo != TipoBanco::SqlServer) nomes.emplace_back(colunaId);
    for (const auto& c : colunas) {
        nomeSimples(c, "Coluna");
        // A caller column matching colunaId is dropped so the key never appears twice.
        if (!mesmoNome(c, colunaId)) nomes.push_back(c);
    }

    std::string lista, valores;
    for (const auto& n : nomes) {
        if (!lista.empty()) {
            lista += ", ";
            valores += ", ";
        }
        lista += n;
        valores += ":" + n;
    }
    std::string sql = "INSERT INTO " + std::string(tabela);
    if (tipo != TipoBanco::SqlServer) return sql + " (" + lista + ") VALUES (" + valores + ")";
    const std::string saida = " OUTPUT INSERTED." + std::string(colunaId);
    // With no columns on SQL Server this yields "INSERT INTO T OUTPUT INSERTED.ID DEFAULT VALUES".
    // On the other engines the list always holds colunaId.
    if (nomes.empty()) return sql + saida + " DEFAULT VALUES";
    return sql + " (" + lista + ")" + saida + " VALUES (" + valores + ")";
}

std::int64_t insereComIdentificador(Conexao& conexao, std::string_view tabela,
                                    std::string_view colunaId, std::string_view gerador,
                                    const Parametros& colunas) {
    std::vector<std::string> nomes;
    Parametros parametros;
    for (const auto& [nome, valor] : colunas) {
        // A key value supplied by the caller is ignored. The engine or generator decides it.
        if (mesmoNome(nome, colunaId)) continue;
        nomes.push_back(nome);
        parametros.emplace_back(nome, valor);
    }
    const std::string sql = SQLInsereComIdentificador(conexao.tipo(), tabela, colunaId, nomes);
    // The OUTPUT clause returns the new key as a one-row result, which inteiro reads.
    if (conexao.tipo() == TipoBanco::SqlServer) return conexao.inteiro(sql, parametros);

    // Only Firebird and Oracle reach this point, and for them proximoId returns a value, so *id is
    // set.
    const auto id = proximoId(conexao, gerador);
    parametros.emplace_back(std::string(colunaId), *id);
    conexao.executa(sql, parametros);
    return *id;
}

}  // namespace fiscora
