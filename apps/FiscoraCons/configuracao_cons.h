#pragma once
#include "comando.h"
#include "core/config_ini.h"
#include "core/configuracao.h"

namespace fiscora::cons {

struct ConfiguracaoLida {
    ArquivoConfig arquivo;
    Configuracao config;
};

// Reads kvoDEdA.ini of the installation folder with its key; a missing file
// is an error here (the desktop would read defaults and then stop at the
// files check), so that a mistyped --dir is not taken for a new installation.
ConfiguracaoLida leConfiguracao(const Contexto& ctx);

}  // namespace fiscora::cons
