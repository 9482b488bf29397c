#pragma once
// The connection's behaviours that every engine must share, run against each
// engine these tests can reach without a server: embedded Firebird, and
// SQLite through unixODBC in the SQL Server and in the Oracle dialect (the
// ODBC path's rules for transactions and binding, on a real driver).
// `ComBancoDoMotor` gives every test a fresh database of its parameter's
// engine and skips with a message when the ODBC driver is not installed.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "db/conexao.h"
#include "support/banco_odbc_teste.h"
#include "support/banco_teste.h"

namespace fiscora::teste {

enum class Motor { Firebird, OdbcSqlServer, OdbcOracle };

inline std::string nomeMotor(const ::testing::TestParamInfo<Motor>& info) {
    switch (info.param) {
        case Motor::Firebird:
            return "Firebird";
        case Motor::OdbcSqlServer:
            return "OdbcSqlServer";
        case Motor::OdbcOracle:
            return "OdbcOracle";
    }
    return "Desconhecido";
}

class ComBancoDoMotor : public ::testing::TestWithParam<Motor> {
protected:
    void SetUp() override {
        if (GetParam() == Motor::Firebird) {
            firebird_ = std::make_unique<BancoTeste>();
            return;
        }
        if (!BancoOdbcTeste::driverInstalado()) {
            GTEST_SKIP() << "driver ODBC " << BancoOdbcTeste::driver
                         << " ausente (pacote libsqliteodbc)";
        }
        odbc_ = std::make_unique<BancoOdbcTeste>(tipo());
    }

    TipoBanco tipo() const {
        switch (GetParam()) {
            case Motor::OdbcSqlServer:
                return TipoBanco::SqlServer;
            case Motor::OdbcOracle:
                return TipoBanco::Oracle;
            case Motor::Firebird:
                break;
        }
        return TipoBanco::Firebird;
    }

    // The connection kept open for the test.
    Conexao& conexao() { return firebird_ ? firebird_->conexao() : odbc_->conexao(); }
    // A second connection of its own to the same database.
    std::unique_ptr<Conexao> abreOutra() const {
        return firebird_ ? firebird_->abre() : odbc_->abre();
    }
    // Statements (usually DDL) on the kept connection, each committed at once.
    void executa(std::initializer_list<const char*> comandos) {
        for (const char* sql : comandos) conexao().executa(sql);
    }

private:
    std::unique_ptr<BancoTeste> firebird_;
    std::unique_ptr<BancoOdbcTeste> odbc_;
};

}  // namespace fiscora::teste
