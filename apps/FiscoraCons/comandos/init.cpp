#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <stdexcept>

#include "banco_cons.h"
#include "comando.h"
#include "core/arquivos_programa.h"
#include "core/chave_segredo.h"
#include "core/config_ini.h"
#include "core/modos_execucao.h"
#include "db/conexao.h"
#include "db/parametros_conexao.h"

namespace fiscora::cons {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFamilias[] = {"NFe", "CTe", "MDFe"};
constexpr const char* kBancoEmbutido = "FISCORA.FDB";
// The embedded engine checks no password but records an owner.
constexpr const char* kUsuarioEmbutido = "SYSDBA";

// Copies every .xsd below `origem` into `destino`, keeping sub-folders (the
// CT-e package keeps older layouts in one). Returns how many files it copied.
int copiaSchemas(const fs::path& origem, const fs::path& destino) {
    if (!fs::is_directory(origem)) {
        throw std::runtime_error("a pasta de schemas " + origem.string() + " não existe.");
    }
    int copiados = 0;
    for (const auto& e : fs::recursive_directory_iterator(origem)) {
        if (!e.is_regular_file() || e.path().extension() != ".xsd") continue;
        const fs::path alvo = destino / fs::relative(e.path(), origem);
        fs::create_directories(alvo.parent_path());
        fs::copy_file(e.path(), alvo, fs::copy_options::overwrite_existing);
        ++copiados;
    }
    return copiados;
}

// Creates the settings file only when there is none, atomically with respect
// to another init: the empty file is claimed with O_EXCL before it is written.
bool criaArquivoVazio(const fs::path& arquivo) {
    const int fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        throw std::runtime_error("não foi possível criar " + arquivo.string() + ": " +
                                 std::strerror(errno));
    }
    ::close(fd);
    return true;
}

// A fresh installation's own database: only the embedded Firebird file that
// the settings name, and only when it is missing. A server database is the
// administrator's business; it is never created from here.
int criaBancoEmbutido(Contexto& ctx, const ArquivoConfig& arquivo) {
    const Configuracao config = arquivo.ler(ModosExecucao{});
    const ConfigDB& db = config.DB;
    const auto parametros = ConfiguraConexao(db.DBType, db.Database, db.User, db.Password);
    if (parametros.tipo != TipoBanco::Firebird || !parametros.host.empty() ||
        parametros.banco.empty() || fs::exists(parametros.banco)) {
        return kSucesso;
    }
    Conexao::criaBancoFirebird(parametros.banco, db.User, db.Password);
    ctx.out << "Banco de dados criado em " << parametros.banco << ".\n";
    const BancoAberto banco = abreBanco(ctx);
    ctx.out << "Esquema na versão " << banco.dm->config.Opcoes.VERSTRUT << " ("
            << banco.estrutura.criados.size() << " objetos criados, "
            << banco.estrutura.adicionados.size() << " colunas adicionadas).\n";
    return banco.estrutura.erros.empty() ? kSucesso : kFalha;
}

}  // namespace

int comandoInit(Contexto& ctx, const std::vector<std::string>& args) {
    std::optional<fs::path> schemas;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--schemas" && i + 1 < args.size()) {
            schemas = fs::absolute(args[++i]);
        } else {
            throw ErroUso{"argumento inesperado \"" + args[i] + "\"."};
        }
    }

    fs::create_directories(ctx.pasta);
    for (const char* pasta : {"tmp", "nsu", "Report"}) fs::create_directories(ctx.pasta / pasta);
    for (const char* familia : kFamilias) fs::create_directories(ctx.pasta / familia / "schemas");
    ctx.out << "Pastas preparadas em " << ctx.pasta.string() << ".\n";

    if (schemas) {
        for (const char* familia : kFamilias) {
            const int n = copiaSchemas(*schemas / familia, ctx.pasta / familia / "schemas");
            ctx.out << n << " schemas de " << familia << " copiados.\n";
        }
    }

    ArquivoConfig arquivo(ctx.pasta, carregaChaveSegredo(ctx.pasta));
    if (criaArquivoVazio(arquivo.arquivo())) {
        try {
            Configuracao config = arquivo.ler(ModosExecucao{});
            config.DB.Database = (ctx.pasta / kBancoEmbutido).string();
            config.DB.User = kUsuarioEmbutido;
            arquivo.grava(config);
        } catch (...) {
            std::error_code ec;
            fs::remove(arquivo.arquivo(), ec);
            throw;
        }
        ctx.out << arquivo.arquivo().string() << " criado com os valores padrão.\n";
    } else {
        ctx.out << arquivo.arquivo().string() << " já existe e foi mantido.\n";
    }
    return criaBancoEmbutido(ctx, arquivo);
}

}  // namespace fiscora::cons
