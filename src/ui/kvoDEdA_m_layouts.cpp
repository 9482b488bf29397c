// The grids' column layouts, kept per workstation beside the program.

#include "grade.h"
#include "kvoDEdA_m.h"
#include "layout_grade.h"

namespace fiscora {

void TfrmDEdA_m::restauraLayouts() {
    for (const auto& [nome, g] : grades_) {
        restauraLayoutGrade(g->visao(), g->definicao(), dm_.pastaPrograma() / (nome + ".grd"));
    }
}

void TfrmDEdA_m::salvaLayouts() {
    for (const auto& [nome, g] : grades_) {
        // A folder that cannot be written costs the layout, not the close.
        salvaLayoutGrade(g->visao(), g->definicao(), dm_.pastaPrograma() / (nome + ".grd"));
    }
}

}  // namespace fiscora
