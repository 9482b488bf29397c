// FiscoraCons banco info: the database in use, its schema version and the
// row counts of the main tables.

#include <iomanip>
#include <ostream>

#include "banco_cons.h"
#include "comando.h"
#include "core/versao.h"
#include "db/contagem_registros.h"

namespace fiscora::cons {
namespace {

// Display name of each database type. The final return covers a value outside the three listed
// enumerators.
const char* nomeDoBanco(TipoBanco tipo) {
    switch (tipo) {
        case TipoBanco::Firebird:
            return "Firebird";
        case TipoBanco::SqlServer:
            return "Microsoft SQL Server";
        case TipoBanco::Oracle:
            return "Oracle";
    }
    return "?";
}

// The tables are counted and printed in this order.
constexpr const char* kTabelasPrincipais[] = {"snfetne", "snfetns", "snfetct", "snfetnm",
                                              "snfete",  "snfetm",  "snfetl"};

int executa(Contexto& ctx, const Argumentos&) {
    const BancoAberto banco = abreBanco(ctx);
    const ModuloDados& dm = *banco.dm;
    Conexao& conexao = *dm.conexao;
    const auto& p = conexao.parametros();

    ctx.out << "Banco: " << nomeDoBanco(conexao.tipo());
    // Only Firebird gets an embedded or server note, chosen by whether the connection has a host.
    if (conexao.tipo() == TipoBanco::Firebird)
        ctx.out << (p.host.empty() ? " (embutido)" : " (servidor)");
    ctx.out << '\n' << "Database: " << dm.config.DB.Database << '\n';
    // Shows the schema version recorded in the settings beside the program's version string and
    // its numeric form.
    ctx.out << "Versão do esquema: " << dm.config.Opcoes.VERSTRUT << " (programa "
            << versaoExe(false) << " = " << numeroDaVersao(versaoExe(false)) << ")\n";
    ctx.out << "Registros:\n";
    for (const char* tabela : kTabelasPrincipais) {
        const auto n = contaRegistros(conexao, tabela);
        // std::left and setw(10) align the counts. std::left stays set on ctx.out after this loop,
        // but setw applies only to the next item.
        ctx.out << "  " << std::left << std::setw(10) << tabela << n << '\n';
    }
    return kSucesso;
}

}  // namespace

const Comando& comandoBancoInfo() {
    static const Comando c{
        .nome = "banco info",
        .nomeIngles = "db info",
        .resumo = "mostra o banco, a versão do esquema e as contagens das tabelas",
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
