#include <ostream>

#include "comando.h"
#include "core/versao.h"

namespace fiscora::cons {

int comandoVersion(Contexto& ctx, const std::vector<std::string>& args) {
    if (!args.empty()) throw ErroUso{"não recebe argumentos."};
    ctx.out << VersaoExe(true) << '\n';
    return kSucesso;
}

}  // namespace fiscora::cons
