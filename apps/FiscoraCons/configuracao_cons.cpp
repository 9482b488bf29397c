/*
 * Builds the settings reader for the installation folder with that folder's secret key, refuses to
 * go on when kvoDEdA.ini is absent, and reads the settings under the modes taken from the command
 * line.
 */
#include "configuracao_cons.h"

#include <stdexcept>

#include "core/chave_segredo.h"

namespace fiscora::cons {

ConfiguracaoLida leConfiguracao(const Contexto& ctx) {
    ArquivoConfig arquivo(ctx.pasta, carregaChaveSegredo(ctx.pasta));
    if (!std::filesystem::exists(arquivo.arquivo())) {
        throw std::runtime_error("não há " + arquivo.arquivo().string() +
                                 "; prepare a pasta com FiscoraCons init.");
    }
    Configuracao config = arquivo.ler(modosDaLinhaDeComando(ctx.linhaDeComando));
    return {std::move(arquivo), std::move(config)};
}

}  // namespace fiscora::cons
