#include <ostream>

#include "banco_cons.h"
#include "comando.h"
#include "core/datas.h"
#include "db/registro_eventos.h"

namespace fiscora::cons {

int comandoLogPurge(Contexto& ctx, const std::vector<std::string>& args) {
    if (!args.empty()) throw ErroUso{"não recebe argumentos."};
    const BancoAberto banco = abreBanco(ctx);
    const Configuracao& config = banco.dm->config;
    if (!config.Opcoes.DelLogs) {
        ctx.out << "A limpeza do log está desligada (Opcoes, DelLogs); nada foi removido.\n";
        return kSucesso;
    }
    const auto removidos = purgaLog(*banco.dm->conexao, config, hoje());
    if (!removidos) {
        ctx.err << "FiscoraCons log purge: a limpeza do log falhou e foi desfeita.\n";
        return kFalha;
    }
    ctx.out << *removidos << " registro(s) com mais de " << config.Opcoes.DiasDelLog
            << " dia(s) removido(s); as exclusões feitas por usuários (tipo E) ficam.\n";
    return kSucesso;
}

}  // namespace fiscora::cons
