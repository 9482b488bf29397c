// The grids' column layouts and grouping, kept per workstation beside the
// program.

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
        Grade* g = grade(nome);
        if (g == nullptr) continue;
        std::string agrupamento;
        if (restauraLayoutGrade(*g->visao().header(), g->definicao(),
                                dm_.pastaPrograma() / (std::string(nome) + ".grd"), &agrupamento) &&
            !agrupamento.empty()) {
            g->agrupa(g->definicao().indice(agrupamento));
        }
    }
}

void TfrmDEdA_m::salvaLayouts() {
    for (const char* nome : kGradesComLayout) {
        // A folder that cannot be written costs the layout, not the close.
        if (Grade* g = grade(nome)) {
            salvaLayoutGrade(*g->visao().header(), g->definicao(), g->campoAgrupado(),
                             dm_.pastaPrograma() / (std::string(nome) + ".grd"));
        }
    }
}

}  // namespace fiscora
