// The grids' column layouts and grouping, kept per workstation beside the
// program.

#include "grade.h"
#include "kvoDEdA_m.h"
#include "layout_grade.h"

namespace fiscora {

void TfrmDEdA_m::restauraLayouts() {
    for (const auto& [nome, g] : grades_) {
        std::string agrupamento;
        if (restauraLayoutGrade(*g->visao().header(), g->definicao(),
                                dm_.pastaPrograma() / (nome + ".grd"), &agrupamento) &&
            !agrupamento.empty()) {
            g->agrupa(g->definicao().indice(agrupamento));
        }
    }
}

void TfrmDEdA_m::salvaLayouts() {
    for (const auto& [nome, g] : grades_) {
        // A folder that cannot be written costs the layout, not the close.
        salvaLayoutGrade(*g->visao().header(), g->definicao(), g->campoAgrupado(),
                         dm_.pastaPrograma() / (nome + ".grd"));
    }
}

}  // namespace fiscora
