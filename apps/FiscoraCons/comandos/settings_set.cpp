#include "comando.h"
#include "configuracao_cons.h"
#include "core/config_por_nome.h"

namespace fiscora::cons {

int comandoSettingsSet(Contexto& ctx, const std::vector<std::string>& args) {
    if (args.size() != 3) throw ErroUso{"informe a seção, a chave e o valor."};
    ConfiguracaoLida lida = leConfiguracao(ctx);
    atribuiConfig(lida.config, lida.arquivo, args[0], args[1], args[2]);
    lida.arquivo.grava(lida.config);
    return kSucesso;
}

}  // namespace fiscora::cons
