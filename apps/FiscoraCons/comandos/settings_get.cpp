// FiscoraCons configuracao obtem: one value of the settings as the program reads it.

#include <ostream>

#include "comando.h"
#include "configuracao_cons.h"
#include "core/config_por_nome.h"

namespace fiscora::cons {
namespace {

// Both positionals are required, so indices 0 and 1 exist once leArgumentos has returned.
int executa(Contexto& ctx, const Argumentos& args) {
    const auto& secao = args.posicionais()[0];
    const auto& chave = args.posicionais()[1];
    ConfiguracaoLida lida = leConfiguracao(ctx);
    // The key is looked up by section and name against both the parsed settings and the file
    // object. An empty result means the program has no such key, and the command fails instead of
    // printing an empty line.
    const auto valor = valorConfig(lida.config, lida.arquivo, secao, chave);
    if (!valor) {
        ctx.err << "FiscoraCons " << ctx.comando << ": o programa não tem a chave " << chave
                << " na seção [" << secao << "].\n";
        return kFalha;
    }
    // The value is printed bare on a single line, so a script can capture it directly.
    ctx.out << *valor << '\n';
    return kSucesso;
}

}  // namespace

const Comando& comandoConfiguracaoObtem() {
    static const Comando c{
        .nome = "configuracao obtem",
        .nomeIngles = "settings get",
        .resumo = "mostra um valor das configurações",
        .ajuda =
            "Mostra o valor que o programa usa depois de ler kvoDEdA.ini, já decodificado\n"
            "quando a chave é guardada codificada. Chaves numeradas pelo nome numerado\n"
            "(POP3Host0, Diretorio1, CNPJ0); chaves por empresa pelo seu nome\n"
            "(11222333000181_C).",
        .posicionais = {{"SEÇÃO"}, {"CHAVE"}},
        .executa = executa,
    };
    return c;
}

}  // namespace fiscora::cons
