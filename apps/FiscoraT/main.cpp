// FiscoraT (and FiscoraTA, the unattended manifest task under a second name).
// The start-up runs in full; the desktop window itself is not part of this
// version yet, so the program says so and ends without pretending to work.

#include <iostream>

#include "app/partida.h"
#include "core/localidade.h"
#include "core/prompt_console.h"

int main(int argc, char** argv) {
    fiscora::preparaLocalidade();
    fiscora::PromptConsole prompt(std::cerr, std::cout);
    const auto dm = fiscora::partida(argc, argv, prompt, nullptr);
    if (!dm) return 1;
    std::cerr << "A partida foi verificada, mas a janela principal do Fiscora ainda não faz parte "
                 "desta versão; as operações em lote estão no FiscoraCons.\n";
    return 3;
}
