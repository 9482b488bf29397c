// FiscoraCons configuracao define: changes one value and writes the settings.

#include "comando.h"
#include "configuracao_cons.h"
#include "core/config_por_nome.h"

namespace fiscora::cons {
namespace {

// SEÇÃO, CHAVE and VALOR are all required, so p holds exactly three entries.
int executa(Contexto& ctx, const Argumentos& args) {
    const auto& p = args.posicionais();
    ConfiguracaoLida lida = leConfiguracao(ctx);
    // The value is changed in the parsed settings, and grava then writes the whole file from them.
    // If atribuiConfig throws, grava is skipped and the file on disk stays as it was.
    atribuiConfig(lida.config, lida.arquivo, p[0], p[1], p[2]);
    lida.arquivo.grava(lida.config);
    return kSucesso;
}

}  // namespace

const Comando& comandoConfiguracaoDefine() {
    static const Comando c{
        .nome = "configuracao define",
        .nomeIngles = "settings set",
        .resumo = "altera um valor e grava as configurações",
        .ajuda =
            "Lê kvoDEdA.ini, altera o valor e grava o arquivo inteiro; as chaves guardadas\n"
            "codificadas (senhas, e as senhas de certificado CNPJ_P) são codificadas.",
        .posicionais = {{"SEÇÃO"}, {"CHAVE"}, {"VALOR"}},
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
