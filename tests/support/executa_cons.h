#pragma once
// Runs the real FiscoraCons on an installation folder, as a person at a
// shell would, and keeps what it printed: the command tests of every layer
// check its exit status and its two outputs.

#include <sys/wait.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "support/pasta_temporaria.h"

namespace fiscora::teste {

struct SaidaCons {
    int status = -1;  // -1 when it did not exit normally
    std::string out, err;
};

// For a failed check: stderr whole, and only the end of stdout, where a
// long run (gbak's verbose listing) would otherwise push the cause out of
// a CI log.
inline std::ostream& operator<<(std::ostream& os, const SaidaCons& s) {
    constexpr std::size_t kFimDaSaida = 4000;
    os << "\n--- stderr:\n" << s.err << "\n--- stdout";
    if (s.out.size() > kFimDaSaida) {
        return os << " (last " << kFimDaSaida << " characters):\n"
                  << s.out.substr(s.out.size() - kFimDaSaida);
    }
    return os << ":\n" << s.out;
}

// One shell word, whatever `s` holds.
inline std::string aspasShell(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

// `programa --dir instalacao args...`, its outputs captured in `saidas`.
// `ambiente`: variables set for this run only, as "NAME=value ".
inline SaidaCons executaCons(const std::string& programa, const PastaTemporaria& instalacao,
                             const std::vector<std::string>& args, const PastaTemporaria& saidas,
                             const std::string& ambiente = "") {
    std::string linha =
        ambiente + aspasShell(programa) + " --dir " + aspasShell(instalacao.caminho().string());
    for (const auto& a : args) linha += " " + aspasShell(a);
    linha += " >" + aspasShell((saidas / "out").string()) + " 2>" +
             aspasShell((saidas / "err").string());
    const int bruto = std::system(linha.c_str());
    return {WIFEXITED(bruto) ? WEXITSTATUS(bruto) : -1, saidas.le("out"), saidas.le("err")};
}

}  // namespace fiscora::teste
