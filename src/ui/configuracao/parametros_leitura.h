#pragma once
// Reading the settings for the parameters editor when a stored secret does
// not decode with this installation's key (edited by hand, or written with
// another key). The other programs refuse such a file and send the person
// here; the editor must therefore open it, with that secret left blank for
// the person to type again.

#include <string>
#include <vector>

#include "core/config_ini.h"
#include "core/configuracao.h"
#include "core/modos_execucao.h"

namespace fiscora {

// The whole file as ArquivoConfig::ler reads it, except that every stored
// secret that fails its check reads as empty; `ilegiveis` receives them as
// "[Section] Key". The file itself is not changed.
Configuracao leConfiguracaoParaEdicao(const ArquivoConfig& arquivo, const ModosExecucao& modos,
                                      std::vector<std::string>& ilegiveis);

}  // namespace fiscora
