#pragma once
// The journal of FiscoraCons: one output line per journal line. Colours are
// ANSI escapes, used only when asked (the caller knows whether the stream is
// a terminal); clearing cannot take printed lines back and writes nothing.

#include <iosfwd>

#include "core/journal.h"

namespace fiscora {

class JournalConsole final : public Journal {
public:
    explicit JournalConsole(std::ostream& saida, bool cores = false);

    void adiciona(std::string_view texto, CorJornal cor = CorJornal::Padrao,
                  bool negrito = false) override;
    void limpa() override {}

private:
    std::ostream& saida_;
    bool cores_;
};

// Whether the standard output is a terminal (where colours can be shown).
bool saidaEhTerminal();

}  // namespace fiscora
