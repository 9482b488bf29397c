// FiscoraCons registro limpa: the event log's old entries removed, as at the
// desktop's close.

#include <ostream>

#include "banco_cons.h"
#include "comando.h"
#include "core/datas.h"
#include "db/registro_eventos.h"

namespace fiscora::cons {
namespace {

// Both the option and positional lists are left undeclared, so leArgumentos rejects any extra word
// with "argumento inesperado" before this runs.
int executa(Contexto& ctx, const Argumentos&) {
    const BancoAberto banco = abreBanco(ctx);
    const Configuracao& config = banco.dm->config;
    // With DelLogs off, the command reports that nothing was removed and still exits with success,
    // so a scheduled run does not count it as a failure.
    if (!config.Opcoes.DelLogs) {
        ctx.out << "A limpeza do log está desligada (Opcoes, DelLogs); nada foi removido.\n";
        return kSucesso;
    }
    // purgaLog gives an optional count of removed entries. Today's date is the base from which,
    // per the help text, DiasDelLog days are counted back.
    const auto removidos = purgaLog(*banco.dm->conexao, config, hoje());
    // An empty result means the purge failed. The message states that it was undone, and the exit
    // status is kFalha.
    if (!removidos) {
        ctx.err << "FiscoraCons " << ctx.comando << ": a limpeza do log falhou e foi desfeita.\n";
        return kFalha;
    }
    ctx.out << *removidos << " registro(s) com mais de " << config.Opcoes.DiasDelLog
            << " dia(s) removido(s); as exclusões feitas por usuários (tipo E) ficam.\n";
    return kSucesso;
}

}  // namespace

const Comando& comandoRegistroLimpa() {
    static const Comando c{
        .nome = "registro limpa",
        .nomeIngles = "log purge",
        .resumo = "remove os registros antigos do log, como ao fechar o programa",
        .ajuda =
            "Com Opcoes/DelLogs ligado, remove os registros com data até hoje menos\n"
            "Opcoes/DiasDelLog dias, exceto as exclusões feitas por usuários (tipo E).",
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
