/*
 * Checks ProgressoConsole, which holds the state of a progress display and prints to a stream. The
 * isShown flag it shares decides whether showing, advancing and hiding take effect, and a forced
 * show is the one exception. A bar appears only for totals above one.
 */
#include "core/progresso.h"

#include <gtest/gtest.h>

#include <sstream>

namespace fiscora {
namespace {

TEST(Progresso, HiddenInUnattendedRunsUnlessForced) {
    bool isShown = false;
    std::ostringstream saida;
    ProgressoConsole p(saida, isShown, 1);
    // With isShown false nothing is printed and the state stays hidden.
    p.exibe(10, "Carregando registros...");
    p.avanca();
    EXPECT_FALSE(p.estado().visivel);
    EXPECT_EQ(saida.str(), "");

    // A forced window shows, but advancing and hiding still follow isShown:
    // only its owner, which frees it, makes it go.
    p.exibe(0, "Atualizando estrutura do banco de dados...", true);
    EXPECT_TRUE(p.estado().visivel);
    EXPECT_EQ(p.estado().Titulo, "Aguarde...");
    p.oculta();
    EXPECT_TRUE(p.estado().visivel);
}

TEST(Progresso, BarOnlyForTotalsAboveOne) {
    bool isShown = true;
    std::ostringstream saida;
    ProgressoConsole p(saida, isShown, 2);

    // A total of 1 shows only the message under the default title, and advancing leaves Progress
    // at 0.
    p.exibe(1, "Excluíndo registros...");
    EXPECT_FALSE(p.estado().barraVisivel);
    EXPECT_EQ(p.estado().Mensagem, "Excluíndo registros...");
    p.avanca();
    EXPECT_EQ(p.estado().Progress, 0);

    // A larger total uses the text as the title and clears the message.
    p.exibe(3, "Exportando");
    EXPECT_TRUE(p.estado().barraVisivel);
    EXPECT_EQ(p.estado().Titulo, "Exportando");
    EXPECT_EQ(p.estado().Mensagem, "");
    for (int i = 0; i < 3; ++i) p.avanca();
    EXPECT_EQ(p.estado().Progress, 3);
    p.oculta();
    EXPECT_FALSE(p.estado().visivel);
    EXPECT_EQ(p.estado().Total, 0);
    // Each display prints its title line, and the step lines start at 2/3; no 1/3 line is written.
    EXPECT_EQ(saida.str(), "Aguarde... Excluíndo registros...\nExportando\n  2/3\n  3/3\n");
}

}  // namespace
}  // namespace fiscora
