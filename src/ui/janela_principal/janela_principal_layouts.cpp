// The grids' column layouts and grouping, kept per workstation beside the
// program.

#include "ui/grade/grade.h"
#include "ui/grade/layout_grade.h"
#include "ui/janela_principal/janela_principal.h"

namespace fiscora {
namespace {

// The grids whose layout is kept (the S@T grid's is not); a grid this
// version does not build is skipped.
constexpr const char* kGradesComLayout[] = {"sfnete",  "sfnetne", "sfnetns", "sfnetnm",
                                            "sfnetct", "sfnetm",  "sfnetl"};

}  // namespace

void JanelaPrincipal::restauraLayouts() {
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

void JanelaPrincipal::salvaLayouts() {
    for (const char* nome : kGradesComLayout) {
        // A folder that cannot be written costs the layout, not the close.
        if (Grade* g = grade(nome)) {
            salvaLayoutGrade(*g->visao().header(), g->definicao(), g->campoAgrupado(),
                             dm_.pastaPrograma() / (std::string(nome) + ".grd"));
        }
    }
}

}  // namespace fiscora
