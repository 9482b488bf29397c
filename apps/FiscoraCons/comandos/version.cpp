// FiscoraCons versao: the program's version in four parts.

#include <ostream>

#include "comando.h"
#include "core/versao.h"

namespace fiscora::cons {
namespace {

int executa(Contexto& ctx, const Argumentos&) {
    ctx.out << versaoExe(true) << '\n';
    return kSucesso;
}

}  // namespace

const Comando& comandoVersao() {
    static const Comando c{
        .nome = "versao",
        .nomeIngles = "version",
        .resumo = "mostra a versão do programa (quatro partes)",
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
