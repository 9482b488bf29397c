/*
 * Builds a ModuloDados for the installation folder and stops with a user sentence when its
 * settings file is missing. It then reads the settings, gives the module console progress and
 * prompts, and connects. Connecting also fills the schema report that is returned beside the
 * module.
 */
#include "banco_cons.h"

#include <stdexcept>

#include "app/conecta_banco.h"
#include "core/prompt_console.h"

namespace fiscora::cons {

BancoAberto abreBanco(Contexto& ctx, bool bancoNovo) {
    BancoAberto aberto;
    aberto.dm = std::make_unique<ModuloDados>(ctx.linhaDeComando, ctx.pasta);
    ModuloDados& dm = *aberto.dm;
    if (!std::filesystem::exists(dm.arquivoConfig().arquivo())) {
        throw std::runtime_error("não há " + dm.arquivoConfig().arquivo().string() +
                                 "; prepare a pasta com FiscoraCons init.");
    }
    dm.ConfigIni(false);
    PromptConsole prompt(ctx.err, ctx.out);
    // The lambda captures ctx and dm by reference. dm stays at one heap address owned by
    // aberto.dm, so returning aberto keeps it valid. ctx must still exist whenever novoProgresso
    // is called.
    dm.novoProgresso = [&ctx, &dm] {
        return std::make_unique<ProgressoConsole>(ctx.out, dm.isShown);
    };
    try {
        dm.conexao = conectaBanco(dm, prompt, &aberto.estrutura, bancoNovo);
    } catch (const std::exception& e) {
        // Every connection error comes back as a runtime_error whose text starts with one fixed
        // sentence, followed by the original message.
        throw std::runtime_error(std::string("Erro na conexão com o banco de dados. ") + e.what());
    }
    return aberto;
}

}  // namespace fiscora::cons
