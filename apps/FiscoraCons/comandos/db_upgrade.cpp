#include <ostream>

#include "banco_cons.h"
#include "comando.h"

namespace fiscora::cons {

int comandoDbUpgrade(Contexto& ctx, const std::vector<std::string>& args) {
    if (!args.empty()) throw ErroUso{"não recebe argumentos."};
    const BancoAberto banco = abreBanco(ctx);
    const RelatorioEstrutura& r = banco.estrutura;
    if (!r.executou) {
        ctx.out << "O esquema já está na versão deste programa; nada a fazer.\n";
        return kSucesso;
    }
    for (const auto& criado : r.criados) ctx.out << "criado: " << criado << '\n';
    for (const auto& adicionado : r.adicionados) ctx.out << "adicionado: " << adicionado << '\n';
    for (const auto& alargado : r.alargados) ctx.out << "alargado: " << alargado << '\n';
    for (const auto& aviso : r.avisos) ctx.err << "aviso: " << aviso << '\n';
    for (const auto& erro : r.erros) ctx.err << "erro: " << erro << '\n';
    ctx.out << r.criados.size() << " objetos criados, " << r.adicionados.size()
            << " colunas adicionadas.\n";
    return r.erros.empty() ? kSucesso : kFalha;
}

}  // namespace fiscora::cons
