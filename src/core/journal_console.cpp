/*
 * Writes journal lines to a stream, wrapping coloured or bold lines in ANSI escape codes when
 * colours are on.
 */
#include "journal_console.h"

#include <unistd.h>

#include <ostream>

namespace fiscora {

namespace {

const char* escape(CorJornal cor) {
    switch (cor) {
        case CorJornal::Verde:
            return "\033[32m";
        case CorJornal::Roxo:
            return "\033[35m";
        case CorJornal::Vermelho:
            return "\033[31m";
        case CorJornal::Padrao:
            break;
    }
    return "";
}

}  // namespace

JournalConsole::JournalConsole(std::ostream& saida, bool cores) : saida_(saida), cores_(cores) {}

void JournalConsole::adiciona(std::string_view texto, CorJornal cor, bool negrito) {
    // With colours off, or for a plain default line, no escape bytes are written at all.
    const bool realce = cores_ && (cor != CorJornal::Padrao || negrito);
    if (realce) saida_ << (negrito ? "\033[1m" : "") << escape(cor);
    // Journal texts carry Windows line breaks; a console wants bare ones.
    for (const char c : texto) {
        if (c != '\r') saida_ << c;
    }
    // The reset after the text keeps the colour or bold from leaking into later output.
    if (realce) saida_ << "\033[0m";
    // Each line is flushed so it shows at once, even on a buffered stream.
    saida_ << '\n' << std::flush;
}

bool saidaEhTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace fiscora
