/*
 * Checks that JournalConsole ends each entry with a newline and writes colour codes only when it
 * is constructed with colours enabled.
 */
#include "core/journal_console.h"

#include <gtest/gtest.h>

#include <sstream>

namespace fiscora {
namespace {

TEST(JournalConsole, WritesOneLinePerEntryWithColoursOnlyWhenAsked) {
    std::ostringstream simples;
    JournalConsole semCores(simples);
    semCores.adiciona("Processo iniciado...\r\n");
    semCores.adiciona("PROCESSADO", CorJornal::Verde);
    // The \r\n at the end of the first entry comes out as \n, so together with the added newline
    // it leaves an empty line.
    EXPECT_EQ(simples.str(), "Processo iniciado...\n\nPROCESSADO\n");

    std::ostringstream terminal;
    JournalConsole comCores(terminal, true);
    comCores.adiciona("fim");
    comCores.adiciona("INTERROMPIDO", CorJornal::Vermelho, true);
    // The bold code comes before the colour code, and a reset follows the text, before the
    // newline.
    EXPECT_EQ(terminal.str(), "fim\n\033[1m\033[31mINTERROMPIDO\033[0m\n");
}

}  // namespace
}  // namespace fiscora
