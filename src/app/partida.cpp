/*
 * Builds the data module, runs the start-up check and, outside the manifest task, sets the run's
 * user.
 */
#include "partida.h"

#include "app/verifica_inicio.h"
#include "core/pasta_programa.h"

namespace fiscora {

std::unique_ptr<TdmDEdA> partida(int argc, const char* const* argv, Prompt& prompt,
                                 BarraMensagens* barra) {
    // With argc zero, the folder lookup receives nullptr rather than argv[0].
    auto dm = std::make_unique<TdmDEdA>(linhaDeComando(argc, argv),
                                        pastaDoPrograma(argc > 0 ? argv[0] : nullptr));
    if (!VerificaInicio(*dm, prompt, barra)) return nullptr;
    if (!dm->modos.ProcManifesto) dm->Usuario = "MARVANE";
    return dm;
}

}  // namespace fiscora
