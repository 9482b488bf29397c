/*
 * Maps a tax situation code to the layout group that holds it, by scanning constant tables of
 * group names with their blank-separated codes. procura walks the groups in table order and
 * returns the first group whose list contains the code. The PIS and COFINS functions share one
 * table and each adds its own prefix to the match.
 */
#include "grupos_impostos_nfe.h"

#include <algorithm>
#include <array>

namespace fiscora {
namespace {

struct Grupo {
    std::string_view nome;
    std::string_view codigos;  // separated by blanks
};

// The codes each group of layout 4.00 accepts, as its schema lists them.
constexpr std::array kIcmsCst{
    Grupo{"ICMS00", "00"},       Grupo{"ICMS02", "02"}, Grupo{"ICMS10", "10"},
    Grupo{"ICMS15", "15"},       Grupo{"ICMS20", "20"}, Grupo{"ICMS30", "30"},
    Grupo{"ICMS40", "40 41 50"}, Grupo{"ICMS51", "51"}, Grupo{"ICMS53", "53"},
    Grupo{"ICMS60", "60"},       Grupo{"ICMS61", "61"}, Grupo{"ICMS70", "70"},
    Grupo{"ICMS90", "90"},
};

constexpr std::array kIcmsCsosn{
    Grupo{"ICMSSN101", "101"}, Grupo{"ICMSSN102", "102 103 300 400"},
    Grupo{"ICMSSN201", "201"}, Grupo{"ICMSSN202", "202 203"},
    Grupo{"ICMSSN500", "500"}, Grupo{"ICMSSN900", "900"},
};

constexpr std::array kIpi{
    Grupo{"IPITrib", "00 49 50 99"},
    Grupo{"IPINT", "01 02 03 04 05 51 52 53 54 55"},
};

// PIS and COFINS share their codes; the groups differ only in the prefix.
constexpr std::array kPisCofins{
    Grupo{"Aliq", "01 02"},
    Grupo{"Qtde", "03"},
    Grupo{"NT", "04 05 06 07 08 09"},
    Grupo{"Outr", "49 50 51 52 53 54 55 56 60 61 62 63 64 65 66 67 70 71 72 73 74 75 98 99"},
};

// Tokens are cut at each blank, and the last one ends at npos, which is clamped to the size. For
// "41" in ICMS40's "40 41 50", i=0 yields "40", then i=3 yields "41", which matches.
template <std::size_t N>
std::string procura(const std::array<Grupo, N>& grupos, std::string_view codigo) {
    if (codigo.empty()) return {};
    for (const Grupo& g : grupos) {
        for (std::size_t i = 0; i < g.codigos.size();) {
            const std::size_t fim = std::min(g.codigos.find(' ', i), g.codigos.size());
            if (g.codigos.substr(i, fim - i) == codigo) return std::string(g.nome);
            i = fim + 1;
        }
    }
    return {};
}

}  // namespace

std::string grupoIcms(std::string_view CST, std::string_view CSOSN) {
    // A non-empty CSOSN selects the Simples Nacional table, and the CST is then ignored.
    return CSOSN.empty() ? procura(kIcmsCst, CST) : procura(kIcmsCsosn, CSOSN);
}

std::string grupoIpi(std::string_view CST) {
    return procura(kIpi, CST);
}

std::string grupoPis(std::string_view CST) {
    const std::string g = procura(kPisCofins, CST);
    // The prefix is added only to a match, so an unknown code returns empty rather than a bare
    // "PIS".
    return g.empty() ? g : "PIS" + g;
}

std::string grupoCofins(std::string_view CST) {
    const std::string g = procura(kPisCofins, CST);
    return g.empty() ? g : "COFINS" + g;
}

}  // namespace fiscora
