#pragma once
// A fresh SQLite database file reached through unixODBC's SQLite3 driver,
// removed with the object: an ODBC engine that runs here without a server,
// on which the connection's ODBC path (the SQL Server and Oracle rules for
// transactions and binding) runs for real (see banco_do_motor_teste.h).

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "db/conexao.h"
#include "support/pasta_temporaria.h"

namespace fiscora::teste {

class BancoOdbcTeste {
public:
    // The name Debian's libsqliteodbc registers with unixODBC.
    static constexpr const char* driver = "SQLite3";

    // Whether the driver manager knows the driver.
    static bool driverInstalado() {
        SQLHENV ambiente = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &ambiente))) {
            return false;
        }
        SQLSetEnvAttr(ambiente, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                      0);
        bool achou = false;
        SQLCHAR nome[256];
        SQLCHAR atributos[1024];
        SQLSMALLINT tamanhoNome = 0, tamanhoAtributos = 0;
        SQLUSMALLINT direcao = SQL_FETCH_FIRST;
        while (!achou &&
               SQL_SUCCEEDED(SQLDrivers(ambiente, direcao, nome, sizeof nome, &tamanhoNome,
                                        atributos, sizeof atributos, &tamanhoAtributos))) {
            achou = std::string(reinterpret_cast<const char*>(nome)) == driver;
            direcao = SQL_FETCH_NEXT;
        }
        SQLFreeHandle(SQL_HANDLE_ENV, ambiente);
        return achou;
    }

    explicit BancoOdbcTeste(TipoBanco dialeto)
        : dialeto_(dialeto), caminho_((pasta_ / "teste.db").string()) {}

    TipoBanco dialeto() const { return dialeto_; }

    // A lock held by a stuck connection fails a test in seconds instead of
    // the driver's default of 100.
    std::string textoOdbc() const {
        return std::string("DRIVER=") + driver + ";Database=" + caminho_ + ";Timeout=5000;";
    }

    // A new connection of its own (for tests that need two).
    std::unique_ptr<Conexao> abre() const { return Conexao::abreOdbc(dialeto_, textoOdbc()); }

    // One connection kept open for the life of the database.
    Conexao& conexao() {
        if (!conexao_) conexao_ = abre();
        return *conexao_;
    }

    void executa(std::initializer_list<const char*> comandos) {
        for (const char* sql : comandos) conexao().executa(sql);
    }

private:
    TipoBanco dialeto_;
    PastaTemporaria pasta_;  // declared before the connection: removed after it closed
    std::string caminho_;
    std::unique_ptr<Conexao> conexao_;
};

}  // namespace fiscora::teste
