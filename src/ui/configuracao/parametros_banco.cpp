/*
 * Checks whether the database named in the settings can be created as a new local Firebird file
 * and, if it can, creates the file and builds its schema. criaBancoComEstrutura runs the same
 * check again before creating anything, so calling it directly cannot skip the check. If any
 * schema step fails, it deletes the new file.
 */
#include "parametros_banco.h"

#include <filesystem>
#include <stdexcept>

#include "db/atualiza_estrutura.h"
#include "db/conexao.h"
#include "db/parametros_conexao.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// The embedded engine checks no password but records an owner.
constexpr const char* kUsuarioEmbutido = "SYSDBA";

}  // namespace

std::optional<std::string> impedimentoCriacaoBanco(const ConfigDB& db) {
    // Only DBType 0 gets past this point. The connection parameters are parsed only for that type.
    if (db.DBType != 0) {
        return "Somente um banco Firebird local (arquivo) pode ser criado por aqui.";
    }
    ParametrosConexao p;
    try {
        p = configuraConexao(db.DBType, db.Database, db.User, db.Password);
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    // A non-empty host means the path names a database on a server.
    if (!p.host.empty()) {
        return "O banco de dados está num servidor (" + p.host +
               "); ele é criado pelo administrador do servidor.";
    }
    if (p.banco.empty()) return std::string("Informe o caminho do arquivo do banco de dados.");
    const fs::path arquivo(p.banco);
    // The programs open the path from their own working folder; only a full
    // path means the same file to all of them.
    if (!arquivo.is_absolute()) {
        return std::string("Informe o caminho completo do arquivo do banco de dados.");
    }
    std::error_code ec;
    // An error while checking for the file also refuses creation, so a path that cannot be checked
    // is never treated as free.
    if (fs::exists(arquivo, ec) || ec) {
        return "O arquivo " + arquivo.string() + " já existe; ele não será substituído.";
    }
    if (!fs::is_directory(arquivo.parent_path(), ec)) {
        return "A pasta " + arquivo.parent_path().string() + " não existe.";
    }
    return std::nullopt;
}

void criaBancoComEstrutura(const ConfigDB& db) {
    if (const auto motivo = impedimentoCriacaoBanco(db)) throw std::runtime_error(*motivo);
    ParametrosConexao p = configuraConexao(db.DBType, db.Database, db.User, db.Password);
    // An empty user is replaced because the engine records an owner for the new file.
    if (p.usuario.empty()) p.usuario = kUsuarioEmbutido;
    Conexao::criaBancoFirebird(p.banco, p.usuario, p.senha);
    try {
        const auto conexao = Conexao::abre(p);
        RelatorioEstrutura relatorio;
        criaEstrutura(*conexao, relatorio);
        atualizaCampos(*conexao, relatorio);
        // Errors collected in the report are not thrown by the schema steps. The first one becomes
        // an exception here, so the cleanup below runs.
        if (!relatorio.erros.empty()) throw std::runtime_error(relatorio.erros.front());
    } catch (...) {
        std::error_code ec;
        // The check above refused an existing file, so the file removed here is the one this call
        // created. Removal errors are ignored and the original exception is rethrown.
        fs::remove(p.banco, ec);
        throw;
    }
}

}  // namespace fiscora
