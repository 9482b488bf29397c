#include <ostream>

#include "comando.h"
#include "configuracao_cons.h"
#include "core/config_por_nome.h"

namespace fiscora::cons {

int comandoSettingsGet(Contexto& ctx, const std::vector<std::string>& args) {
    if (args.size() != 2) throw ErroUso{"informe a seção e a chave."};
    ConfiguracaoLida lida = leConfiguracao(ctx);
    const auto valor = valorConfig(lida.config, lida.arquivo, args[0], args[1]);
    if (!valor) {
        ctx.err << "FiscoraCons settings get: o programa não tem a chave " << args[1]
                << " na seção [" << args[0] << "].\n";
        return kFalha;
    }
    ctx.out << *valor << '\n';
    return kSucesso;
}

}  // namespace fiscora::cons
