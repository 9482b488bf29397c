#include "comando.h"
#include "configuracao_cons.h"

namespace fiscora::cons {

int comandoSettingsSave(Contexto& ctx, const std::vector<std::string>& args) {
    if (!args.empty()) throw ErroUso{"não recebe argumentos."};
    ConfiguracaoLida lida = leConfiguracao(ctx);
    lida.arquivo.grava(lida.config);
    return kSucesso;
}

}  // namespace fiscora::cons
