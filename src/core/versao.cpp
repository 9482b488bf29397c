#include "versao.h"

#include "versao_build.h"

namespace fiscora {

std::string VersaoExe(bool comBuild) {
    std::string versao = kVersaoTresPartes;
    if (comBuild) {
        versao += '.';
        versao += kVersaoBuild;
    }
    return versao;
}

std::string_view EnderecoProduto() {
    return kEnderecoProdutoBuild;
}

}  // namespace fiscora
