// FiscoraP, the parameters program. The start-up runs in full in the
// parameters mode; the settings editor window is not part of this version
// yet, so the program says so and ends.

#include <iostream>

#include "app/partida.h"
#include "core/localidade.h"
#include "core/prompt_console.h"

int main(int argc, char** argv) {
    fiscora::preparaLocalidade();
    fiscora::PromptConsole prompt(std::cerr, std::cout);
    const auto dm = fiscora::partida(argc, argv, prompt, nullptr);
    if (!dm) return 1;
    std::cerr << "A partida foi verificada, mas o editor de parâmetros ainda não faz parte desta "
                 "versão; use FiscoraCons settings get/set.\n";
    return 3;
}
