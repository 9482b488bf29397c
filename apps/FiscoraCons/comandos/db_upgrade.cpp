// FiscoraCons banco atualiza: connects, which brings the schema up to this
// program's version, and lists what changed.

#include <ostream>

#include "banco_cons.h"
#include "comando.h"

namespace fiscora::cons {
namespace {

// The upgrade itself happens inside abreBanco's connect; this only reports the RelatorioEstrutura
// that connect filled.
int executa(Contexto& ctx, const Argumentos&) {
    const BancoAberto banco = abreBanco(ctx);
    const RelatorioEstrutura& r = banco.estrutura;
    // No upgrade ran, and that counts as success.
    if (!r.executou) {
        ctx.out << "O esquema já está na versão deste programa; nada a fazer.\n";
        return kSucesso;
    }
    for (const auto& criado : r.criados) ctx.out << "criado: " << criado << '\n';
    for (const auto& adicionado : r.adicionados) ctx.out << "adicionado: " << adicionado << '\n';
    for (const auto& alargado : r.alargados) ctx.out << "alargado: " << alargado << '\n';
    // Warnings and errors go to the error stream. Only errors change the exit status.
    for (const auto& aviso : r.avisos) ctx.err << "aviso: " << aviso << '\n';
    for (const auto& erro : r.erros) ctx.err << "erro: " << erro << '\n';
    // Widened columns are listed above but not counted in this final line.
    ctx.out << r.criados.size() << " objetos criados, " << r.adicionados.size()
            << " colunas adicionadas.\n";
    return r.erros.empty() ? kSucesso : kFalha;
}

}  // namespace

const Comando& comandoBancoAtualiza() {
    static const Comando c{
        .nome = "banco atualiza",
        .nomeIngles = "db upgrade",
        .resumo = "conecta e atualiza o esquema do banco de dados",
        .ajuda =
            "Conecta ao banco configurado; ao conectar, o esquema é atualizado quando este\n"
            "programa é mais novo que o esquema aplicado. Lista o que foi criado ou "
            "adicionado.",
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
