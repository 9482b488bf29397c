// FiscoraCons inicia: lays out an installation folder, its schemas, its
// settings and its embedded database.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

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

// The .xsd files below `origem`, sub-folders included (the CT-e package
// keeps older layouts in one), as paths relative to it.
std::vector<fs::path> arquivosSchema(const fs::path& origem) {
    std::vector<fs::path> arquivos;
    for (const auto& e : fs::recursive_directory_iterator(origem)) {
        if (e.is_regular_file() && e.path().extension() == ".xsd") {
            arquivos.push_back(fs::relative(e.path(), origem));
        }
    }
    return arquivos;
}

// The schemas are part of the installation: by default the set that came
// with this program (its NFe/schemas, CTe/schemas, MDFe/schemas; the build
// tree keeps one beside it too), or the folder given with --schemas, laid
// out as NFe/, CTe/, MDFe/. False when the program's own set is missing,
// which leaves the installation unable to start.
bool preparaSchemas(Contexto& ctx, const std::optional<fs::path>& escolhida) {
    bool completo = true;
    for (const char* familia : kFamilias) {
        const fs::path destino = ctx.pasta / familia / "schemas";
        const fs::path origem =
            escolhida ? *escolhida / familia : ctx.programa / familia / "schemas";
        if (!fs::is_directory(origem)) {
            if (escolhida) {
                throw std::runtime_error("a pasta de schemas " + origem.string() + " não existe.");
            }
            ctx.err << "Os schemas de " << familia << " que acompanham o programa não estão em "
                    << origem.string() << "; reinstale o programa ou use --schemas PASTA.\n";
            completo = false;
            continue;
        }
        const auto arquivos = arquivosSchema(origem);
        std::error_code ec;
        if (fs::equivalent(origem, destino, ec)) {  // init in the program's own folder
            ctx.out << arquivos.size() << " schemas de " << familia << " já estão na pasta.\n";
            continue;
        }
        for (const fs::path& arquivo : arquivos) {
            fs::create_directories((destino / arquivo).parent_path());
            fs::copy_file(origem / arquivo, destino / arquivo,
                          fs::copy_options::overwrite_existing);
        }
        ctx.out << arquivos.size() << " schemas de " << familia << " copiados.\n";
    }
    return completo;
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
    const auto parametros = configuraConexao(db.DBType, db.Database, db.User, db.Password);
    if (parametros.tipo != TipoBanco::Firebird || !parametros.host.empty() ||
        parametros.banco.empty() || fs::exists(parametros.banco)) {
        return kSucesso;
    }
    Conexao::criaBancoFirebird(parametros.banco, db.User, db.Password);
    ctx.out << "Banco de dados criado em " << parametros.banco << ".\n";
    // The settings may already record this program's version (a database
    // file removed or moved away): the new one gets the whole schema anyway.
    const BancoAberto banco = abreBanco(ctx, true);
    ctx.out << "Esquema na versão " << banco.dm->config.Opcoes.VERSTRUT << " ("
            << banco.estrutura.criados.size() << " objetos criados, "
            << banco.estrutura.adicionados.size() << " colunas adicionadas).\n";
    return banco.estrutura.erros.empty() ? kSucesso : kFalha;
}

int executa(Contexto& ctx, const Argumentos& args) {
    std::optional<fs::path> schemas;
    if (const auto escolhida = args.valor("--schemas")) schemas = fs::absolute(*escolhida);

    fs::create_directories(ctx.pasta);
    for (const char* pasta : {"tmp", "nsu", "Report"}) fs::create_directories(ctx.pasta / pasta);
    for (const char* familia : kFamilias) fs::create_directories(ctx.pasta / familia / "schemas");
    ctx.out << "Pastas preparadas em " << ctx.pasta.string() << ".\n";

    const bool schemasCompletos = preparaSchemas(ctx, schemas);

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
    const int banco = criaBancoEmbutido(ctx, arquivo);
    return schemasCompletos ? banco : kFalha;
}

}  // namespace

const Comando& comandoInicia() {
    static const Comando c{
        .nome = "inicia",
        .nomeIngles = "init",
        .resumo = "prepara uma pasta de instalação",
        .ajuda =
            "Cria as pastas da instalação (tmp, nsu, Report e as pastas de schemas), copia\n"
            "para NFe/schemas, CTe/schemas e MDFe/schemas os schemas oficiais que acompanham\n"
            "o programa e cria um kvoDEdA.ini com os valores padrão e o banco embutido da\n"
            "pasta como Database. Nunca sobrescreve um kvoDEdA.ini existente. Quando o\n"
            "Database configurado é um arquivo Firebird local que ainda não existe, cria o\n"
            "banco (UTF8) com o esquema inteiro.",
        .opcoes = {{.nome = "--schemas",
                    .valor = "PASTA",
                    .ajuda = "copia os *.xsd de PASTA/NFe, PASTA/CTe e PASTA/MDFe\n"
                             "(com suas subpastas) no lugar dos que acompanham o programa."}},
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
