// The grids' column layouts, kept per workstation beside the program.

#include "grade.h"
#include "kvoDEdA_m.h"
#include "layout_grade.h"

namespace fiscora {
namespace {

// The grids whose layout is kept (the S@T grid's is not); a grid this
// version does not build is skipped.
constexpr const char* kGradesComLayout[] = {"sfnete",  "sfnetne", "sfnetns", "sfnetnm",
                                            "sfnetct", "sfnetm",  "sfnetl"};

}  // namespace

void TfrmDEdA_m::restauraLayouts() {
    for (const char* nome : kGradesComLayout) {
        if (Grade* g = grade(nome)) {
            restauraLayoutGrade(g->visao(), g->definicao(),
                                dm_.pastaPrograma() / (std::string(nome) + ".grd"));
        }
    }
}

void TfrmDEdA_m::salvaLayouts() {
    for (const char* nome : kGradesComLayout) {
        // A folder that cannot be written costs the layout, not the close.
        if (Grade* g = grade(nome)) {
            salvaLayoutGrade(g->visao(), g->definicao(),
                             dm_.pastaPrograma() / (std::string(nome) + ".grd"));
        }
    }
}

}  // namespace fiscora
