// FiscoraCons configuracao grava: reads the settings and writes them back.

#include "comando.h"
#include "configuracao_cons.h"

namespace fiscora::cons {
namespace {

int executa(Contexto& ctx, const Argumentos&) {
    ConfiguracaoLida lida = leConfiguracao(ctx);
    lida.arquivo.grava(lida.config);
    return kSucesso;
}

}  // namespace

const Comando& comandoConfiguracaoGrava() {
    static const Comando c{
        .nome = "configuracao grava",
        .nomeIngles = "settings save",
        .resumo = "lê e grava de volta as configurações",
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
