#pragma once
// The one database connection of a run, over SOCI: Firebird (embedded for a
// path, or through a server), SQL Server through FreeTDS ODBC, Oracle through
// ODBC. Every value is a bound parameter; statements use ":name" placeholders.
//
// Transactions follow the program's rule: a writer starts one when none is
// active, executes, commits; on error it rolls back and reports. Outside a
// transaction every statement commits on its own, on every engine; inside
// one nothing is kept until the commit (over ODBC, auto-commit is off for
// that span).

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/parametros_conexao.h"
#include "db/tipo_banco.h"
#include "db/valor.h"

namespace soci {
class session;
}

namespace fiscora {

// Any failure of the engine or the driver, with the engine's own text.
class ErroBanco : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A unique key (primary or alternate) already holds the value: the row is
// on file, committed by this or another connection.
class ErroDuplicidade : public ErroBanco {
public:
    using ErroBanco::ErroBanco;
};

// Another connection's work in progress stood in the way: a deadlock, a lock
// held past the wait, a row changed since it was read. Nothing is known about
// the outcome of that work; the same statement may succeed, or meet a
// duplicate, once it commits or rolls back.
class ErroConflito : public ErroBanco {
public:
    using ErroBanco::ErroBanco;
};

using Parametros = std::vector<std::pair<std::string, Valor>>;  // name without ':'

struct Resultado {
    std::vector<std::string> colunas;  // upper-case names as the engine reports them
    std::vector<std::vector<Valor>> linhas;

    // Index of a column by name (case-insensitive); throws ErroBanco when absent.
    std::size_t coluna(std::string_view nome) const;
};

// The text the driver connects with: SOCI's Firebird connect string, or the
// ODBC connection string for SQL Server (FreeTDS) and Oracle (a DSN). It
// carries the password: never log or show it. Throws ErroBanco for values
// that the driver's syntax cannot carry.
std::string textoConexao(const ParametrosConexao& parametros);

class Conexao {
public:
    // Connects; throws ErroBanco with the engine's text on failure. A missing
    // embedded Firebird file is an error, never created here.
    static std::unique_ptr<Conexao> abre(const ParametrosConexao& parametros);

    // Opens an ODBC connection string as given and speaks the SQL Server or
    // Oracle rules over it (transactions, savepoints, binding). The settings
    // never lead here: it lets that path be run against an ODBC engine this
    // machine has. Throws ErroBanco for Firebird, which is not reached by ODBC.
    static std::unique_ptr<Conexao> abreOdbc(TipoBanco dialeto, const std::string& textoOdbc);

    // Creates an embedded Firebird database file (UTF8) and returns without
    // connecting. Throws ErroBanco when the file exists or cannot be created.
    static void criaBancoFirebird(const std::string& caminho, const std::string& usuario,
                                  const std::string& senha);

    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    TipoBanco tipo() const { return parametros_.tipo; }
    const ParametrosConexao& parametros() const { return parametros_; }

    // Placeholders ":name" bind by name without regard to case; a name may
    // appear more than once; values for names the statement does not use are
    // ignored. Outside a transaction each statement commits on its own.

    // Runs one statement; returns the number of rows it changed (0 for DDL).
    long long executa(std::string_view sql, const Parametros& parametros = {});
    // Reads every row. Integers (also NUMERIC without decimals) come back as
    // int64; NUMERIC with decimals as an exact Decimal; CHAR (without its
    // padding), VARCHAR and text blobs as string; dates and times as DataHora
    // (a TIME on 1900-01-01); binary blobs as Binario (on Firebird the
    // schema's TEXT columns are binary blobs too); NULL as Nulo.
    Resultado consulta(std::string_view sql, const Parametros& parametros = {});
    // First column of the first row as an integer; 0 when there is no row.
    std::int64_t inteiro(std::string_view sql, const Parametros& parametros = {});

    // Told of every statement run from now on, with the time it took, failed
    // or not: the benchmarks list where a window's time goes. None by default.
    using Observador = std::function<void(std::string_view sql, std::chrono::nanoseconds tempo)>;
    void defineObservador(Observador observador) { observador_ = std::move(observador); }
    // The observer of every connection opened from now on, in this process
    // (a benchmark traces a whole start, whose connection it never holds).
    static void defineObservadorInicial(Observador observador);

    bool emTransacao() const { return emTransacao_; }
    void inicia();    // no-op when one is active
    void confirma();  // commit
    void desfaz();    // rollback, never throws

    // Savepoints inside the active transaction, in the engine's own words. A
    // commit or a rollback ends them all; `geracao` changes at each, so a
    // holder can tell its savepoint is gone.
    std::string criaMarca();
    void liberaMarca(const std::string& marca);
    void desfazAteMarca(const std::string& marca) noexcept;
    unsigned long long geracao() const { return geracao_; }

private:
    struct Interno;  // engine-specific state and helpers, defined with SOCI in the .cpp files

    explicit Conexao(ParametrosConexao parametros);
    static std::unique_ptr<Conexao> abreCom(const ParametrosConexao& parametros,
                                            const std::string& texto);
    ParametrosConexao parametros_;
    std::unique_ptr<soci::session> sessao_;
    std::unique_ptr<Interno> interno_;
    Observador observador_;
    bool emTransacao_ = false;
    unsigned long long geracao_ = 0;
    unsigned marcas_ = 0;
};

// One unit of work: a transaction of its own when none is active, otherwise
// a savepoint inside the active one, so that undoing it never takes an outer
// caller's work with it. Undone on destruction unless confirmed. When
// something inside commits the transaction (the event log does), the work
// before that point is kept and only what follows can still be undone.
class UnidadeTrabalho {
public:
    explicit UnidadeTrabalho(Conexao& conexao);
    ~UnidadeTrabalho();
    UnidadeTrabalho(const UnidadeTrabalho&) = delete;
    UnidadeTrabalho& operator=(const UnidadeTrabalho&) = delete;

    void confirma();
    void desfaz() noexcept;

private:
    bool viva() const { return conexao_.emTransacao() && conexao_.geracao() == geracao_; }

    Conexao& conexao_;
    bool propria_;
    bool encerrada_ = false;
    std::string marca_;
    unsigned long long geracao_ = 0;
};

// Runs `trabalho` as one unit of work (see UnidadeTrabalho): committed when
// it began the transaction; on any exception undone and rethrown.
template <typename F>
auto emTransacao(Conexao& conexao, F&& trabalho) {
    UnidadeTrabalho unidade(conexao);
    if constexpr (std::is_void_v<decltype(trabalho())>) {
        trabalho();
        unidade.confirma();
    } else {
        auto r = trabalho();
        unidade.confirma();
        return r;
    }
}

}  // namespace fiscora
