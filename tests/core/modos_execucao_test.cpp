#include "core/modos_execucao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fiscora {
namespace {

struct CasoModo {
    std::string linha;
    ModosExecucao esperado;
};

// Fields in declaration order: ProcManifesto, ExeParametro, ProcAuto, NProcAuto, ProcTarefa,
// RecXML.
ModosExecucao modos(bool manifesto, bool parametro, bool automatico, bool naoAutomatico,
                    bool tarefa, bool recuperar) {
    return ModosExecucao{manifesto, parametro, automatico, naoAutomatico, tarefa, recuperar};
}

TEST(ModosExecucao, SubstringTestsOverTheWholeUpperCasedLine) {
    const std::vector<CasoModo> casos = {
        {"/opt/fiscora/FiscoraT", modos(false, false, false, false, false, false)},
        {"/opt/fiscora/FiscoraTA", modos(true, false, false, false, false, false)},
        {"/opt/fiscora/FiscoraP", modos(false, true, false, false, false, false)},
        // A folder whose name holds the task program's name makes even the
        // interactive program the manifest task.
        {"/srv/fiscorata/FiscoraT", modos(true, false, false, false, false, false)},
        {"/opt/fiscora/FiscoraT /TAREFA", modos(true, false, false, false, true, false)},
        {"/opt/fiscora/FiscoraT /tarefa /recuperar", modos(true, false, false, false, true, true)},
        {"/opt/fiscora/FiscoraT /automatico", modos(false, false, true, false, false, false)},
        // "/NAOAUTOMATICO" holds "AUTOMATICO" but not "/AUTOMATICO".
        {"/opt/fiscora/FiscoraT /NaoAutomatico", modos(false, false, false, true, false, false)},
        {"/opt/fiscora/FiscoraT /AUTOMATICO /NAOAUTOMATICO",
         modos(false, false, true, true, false, false)},
        // Recorded as found; the settings reader ignores them for the parameters program.
        {"/opt/fiscora/FiscoraP /AUTOMATICO", modos(false, true, true, false, false, false)},
        {"/opt/fiscora/FiscoraT AUTOMATICO TAREFA",
         modos(false, false, false, false, false, false)},
        {"", modos(false, false, false, false, false, false)},
    };
    for (const CasoModo& caso : casos) {
        EXPECT_EQ(modosDaLinhaDeComando(caso.linha), caso.esperado) << caso.linha;
    }
}

TEST(ModosExecucao, CommandLineJoinsArgumentsWithSingleBlanks) {
    const char* const argv[] = {"/opt/fiscora/FiscoraT", "/TAREFA", "/RECUPERAR"};
    EXPECT_EQ(linhaDeComando(3, argv), "/opt/fiscora/FiscoraT /TAREFA /RECUPERAR");
    EXPECT_EQ(linhaDeComando(0, argv), "");
}

}  // namespace
}  // namespace fiscora
