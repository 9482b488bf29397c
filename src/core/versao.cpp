/*
 * Gives the version text and the product address from constants fixed when the program was built.
 */
#include "versao.h"

#include "versao_build.h"

namespace fiscora {

std::string versaoExe(bool comBuild) {
    std::string versao = kVersaoTresPartes;
    if (comBuild) {
        versao += '.';
        versao += kVersaoBuild;
    }
    return versao;
}

std::string_view enderecoProduto() {
    return kEnderecoProdutoBuild;
}

}  // namespace fiscora
