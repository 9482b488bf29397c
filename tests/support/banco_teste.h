#pragma once
// A fresh embedded Firebird database file in a temporary folder, removed with
// the object. `ComBancoTeste` gives every test of a suite its own database.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "db/atualiza_estrutura.h"
#include "db/conexao.h"
#include "db/parametros_conexao.h"
#include "support/modelo_esquema.h"
#include "support/pasta_temporaria.h"

namespace fiscora::teste {

class BancoTeste {
public:
    static constexpr const char* usuario = "SYSDBA";
    static constexpr const char* senha = "masterkey";

    BancoTeste() : caminho_(pasta_ / "teste.fdb") {
        Conexao::criaBancoFirebird(caminho_.string(), usuario, senha);
    }

    const std::filesystem::path& caminho() const { return caminho_; }
    const PastaTemporaria& pasta() const { return pasta_; }

    // The settings' way in: engine 0 and a path without a host.
    ParametrosConexao parametros() const {
        return configuraConexao(0, caminho_.string(), usuario, senha);
    }

    // A new connection of its own (for tests that need two).
    std::unique_ptr<Conexao> abre() const { return Conexao::abre(parametros()); }

    // One connection kept open for the life of the database.
    Conexao& conexao() {
        if (!conexao_) conexao_ = abre();
        return *conexao_;
    }

    // The whole schema, as a fresh installation gets it. Building it is
    // seconds of DDL, and ctest runs every test in a process of its own, so
    // the first test of a test program lays a finished copy in the temporary
    // folder and the others copy that file (see ModeloEsquema). Where a
    // connection is already open the schema is built in place.
    void criaEsquema() {
        if (conexao_) {
            constroiEsquema(*conexao_);
            return;
        }
        const std::filesystem::path modelo = ModeloEsquema::caminho();
        std::error_code erro;
        if (!std::filesystem::exists(modelo, erro)) {
            {
                const auto propria = abre();
                constroiEsquema(*propria);
            }  // detached: every page is on disk before the file is copied
            ModeloEsquema::guarda(caminho_, modelo);
        }
        std::filesystem::remove(caminho_);
        std::filesystem::copy_file(modelo, caminho_);
    }

    // Runs statements (usually DDL) on the kept connection, each committed at
    // once: Firebird needs new tables committed before they are used.
    void executa(std::initializer_list<const char*> comandos) {
        for (const char* sql : comandos) conexao().executa(sql);
    }

private:
    static void constroiEsquema(Conexao& conexao) {
        RelatorioEstrutura relatorio;
        criaEstrutura(conexao, relatorio);
        atualizaCampos(conexao, relatorio);
    }

    PastaTemporaria pasta_;  // declared first: removed after the connection closed
    std::filesystem::path caminho_;
    std::unique_ptr<Conexao> conexao_;
};

class ComBancoTeste : public ::testing::Test {
protected:
    BancoTeste banco;
    Conexao& conexao() { return banco.conexao(); }
};

}  // namespace fiscora::teste
