/*
 * Builds the data module from the command line and program folder, stops with a message when the
 * settings file is missing, reads the settings, then applies the SEFAZ side through a console
 * prompt, throwing whenever a step fails.
 */
#include "sefaz_cons.h"

#include <stdexcept>

#include "app/verifica_inicio.h"
#include "core/prompt_console.h"

namespace fiscora::cons {

std::unique_ptr<ModuloDados> preparaSefazCons(Contexto& ctx) {
    auto dm = std::make_unique<ModuloDados>(ctx.linhaDeComando, ctx.pasta);
    if (!std::filesystem::exists(dm->arquivoConfig().arquivo())) {
        throw std::runtime_error("não há " + dm->arquivoConfig().arquivo().string() +
                                 "; prepare a pasta com FiscoraCons init.");
    }
    dm->ConfigIni(false);
    PromptConsole prompt(ctx.err, ctx.out);
    if (!preparaSefaz(*dm, prompt)) {
        throw std::runtime_error("a configuração do SEFAZ não pôde ser aplicada.");
    }
    return dm;
}

}  // namespace fiscora::cons
