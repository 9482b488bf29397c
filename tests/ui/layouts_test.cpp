// Grid layouts: stored when the window closes, back when it opens again,
// with the column a grid is grouped by, and a file that cannot be trusted
// leaves the grid as it was made.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <filesystem>

#include "janela_teste.h"
#include "support/pasta_temporaria.h"
#include "ui/grade/grade.h"
#include "ui/grade/layout_grade.h"
#include "ui/grade/modelo_grupos.h"

namespace fiscora {
namespace {

// On the entry grid, NR_NOTA is moved to the first visual place, NR_CHAVE is set to 333 pixels and
// NM_EMIT is hidden. Closing must write one .grd per grid into the installation folder.
TEST(LayoutsGrade, TheWindowStoresEachGridsLayoutOnCloseAndRestoresItOnOpen) {
    teste::InstalacaoJanela amb;
    amb.abre();
    Grade* g = amb.janela->grade("sfnetne");
    ASSERT_NE(g, nullptr);
    QHeaderView& cabecalho = *g->visao().header();
    const DefinicaoGrade& d = g->definicao();
    const int nota = d.indice("NR_NOTA");
    const int chave = d.indice("NR_CHAVE");
    const int emitente = d.indice("NM_EMIT");
    cabecalho.moveSection(cabecalho.visualIndex(nota), 0);
    cabecalho.resizeSection(chave, 333);
    cabecalho.setSectionHidden(emitente, true);
    amb.fecha();

    for (const char* nome : {"sfnete", "sfnetne", "sfnetns", "sfnetct", "sfnetm", "sfnetl"}) {
        EXPECT_TRUE(std::filesystem::exists(amb.pasta / (std::string(nome) + ".grd"))) << nome;
    }
    // The S@T grid keeps no layout.
    EXPECT_FALSE(std::filesystem::exists(amb.pasta / (gradeSAT().nome + ".grd")));

    amb.abre();
    QHeaderView& depois = *amb.janela->grade("sfnetne")->visao().header();
    EXPECT_EQ(depois.visualIndex(nota), 0);
    EXPECT_EQ(depois.sectionSize(chave), 333);
    EXPECT_TRUE(depois.isSectionHidden(emitente));
    // DS_VERSAO comes back hidden even though the test never hid it.
    EXPECT_TRUE(depois.isSectionHidden(d.indice("DS_VERSAO")));
    // Another grid kept its own layout.
    EXPECT_EQ(amb.janela->grade("sfnetns")->visao().header()->visualIndex(0), 0);
    amb.fecha();

    // A damaged file is ignored when the window opens.
    amb.pasta.escreve("sfnetne.grd", std::string("\x00\xff{\"versao\":", 12));
    amb.abre();
    QHeaderView& padrao = *amb.janela->grade("sfnetne")->visao().header();
    EXPECT_EQ(padrao.visualIndex(nota), nota);
    EXPECT_FALSE(padrao.isSectionHidden(emitente));
    amb.fecha();
}

// agrupa names FG_ENT, which closing stores under "agrupamento". On reopening, the view's model is
// the groups model and the grouping box shows. The other grid stays ungrouped, and desagrupa
// followed by closing stores no grouping.
TEST(LayoutsGrade, AGridComesBackGroupedByTheColumnItWasGroupedBy) {
    teste::InstalacaoJanela amb;
    amb.abre();
    Grade* g = amb.janela->grade("sfnetne");
    g->agrupa(g->definicao().indice("FG_ENT"));
    amb.fecha();
    EXPECT_NE(amb.pasta.le("sfnetne.grd").find("\"agrupamento\": \"FG_ENT\""), std::string::npos);

    amb.abre();
    g = amb.janela->grade("sfnetne");
    EXPECT_EQ(g->campoAgrupado(), "FG_ENT");
    EXPECT_EQ(g->visao().model(), &g->grupos());
    EXPECT_TRUE(g->caixaAgrupamentoVisivel());
    EXPECT_FALSE(amb.janela->grade("sfnetns")->agrupada());
    g->desagrupa();
    amb.fecha();

    amb.abre();
    EXPECT_FALSE(amb.janela->grade("sfnetne")->agrupada());
    amb.fecha();
}

// The grouping a file names, case by case: none in files written before
// grids could be grouped; otherwise a column the grid can group by.
TEST(LayoutsGrade, AGroupingColumnMustBeOneTheGridCanGroupBy) {
    // Each file has an empty column list, so only the grouping entry decides. A missing entry is
    // accepted with an empty grouping. An unknown column, a computed column or a non-text value
    // rejects the whole file.
    const DefinicaoGrade& d = gradeEntradas();
    const struct {
        const char* caso;
        std::string agrupamento;  // the file's entry, if any
        bool aplica;
        std::string lido;
    } casos[] = {
        {"none", "", true, ""},
        {"status column", ",\"agrupamento\":\"FG_ENT\"", true, "FG_ENT"},
        {"issuer name", ",\"agrupamento\":\"NM_EMIT\"", true, "NM_EMIT"},
        {"unknown column", ",\"agrupamento\":\"NR_SENHA\"", false, ""},
        {"computed column", ",\"agrupamento\":\"NR_DIASCONF\"", false, ""},
        {"not a text", ",\"agrupamento\":5", false, ""},
    };
    teste::PastaTemporaria pasta;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        QStandardItemModel modelo(0, static_cast<int>(d.colunas.size()));
        QTableView visao;
        visao.setModel(&modelo);
        const auto caminho =
            pasta.escreve("sfnetne.grd", "{\"versao\":1,\"grade\":\"sfnetne\",\"colunas\":[]" +
                                             caso.agrupamento + "}");
        // The sentinel shows that lido is written only when the file is applied.
        std::string lido = "intocado";
        EXPECT_EQ(restauraLayoutGrade(*visao.horizontalHeader(), d, caminho, &lido), caso.aplica);
        EXPECT_EQ(lido, caso.aplica ? caso.lido : "intocado");
    }
}

// The file's contents, case by case, on a view with the entry grid's columns.
TEST(LayoutsGrade, AFileThatCannotBeTrustedLeavesTheDefaultLayout) {
    // Every case gets a fresh view with the entry grid's column count. The valid file hides
    // NR_NOTA, puts it first and makes it 90 wide. Any rejected file must leave all columns
    // visible, in their made order and at default width, so nothing is partly applied.
    const DefinicaoGrade& d = gradeEntradas();
    const int colunas = static_cast<int>(d.colunas.size());
    const auto coluna = [](const char* campo, int posicao, int largura, const char* oculta) {
        return std::string("{\"campo\":\"") + campo + "\",\"posicao\":" + std::to_string(posicao) +
               ",\"largura\":" + std::to_string(largura) + ",\"oculta\":" + oculta + "}";
    };
    const auto arquivo = [](const std::string& grade, const std::string& lista) {
        return "{\"versao\":1,\"grade\":\"" + grade + "\",\"colunas\":[" + lista + "]}";
    };
    const struct {
        const char* caso;
        std::string conteudo;
        bool aplica;
    } casos[] = {
        {"valid", arquivo("sfnetne", coluna("NR_NOTA", 0, 90, "true")), true},
        {"empty", "", false},
        {"not json", "sfnetne\n\x01\x02", false},
        {"truncated", arquivo("sfnetne", coluna("NR_NOTA", 0, 90, "true")).substr(0, 40), false},
        {"other grid", arquivo("sfnetns", coluna("NR_NOTA", 0, 90, "true")), false},
        {"unknown column", arquivo("sfnetne", coluna("NR_SENHA", 0, 90, "true")), false},
        {"position out of range", arquivo("sfnetne", coluna("NR_NOTA", colunas, 90, "true")),
         false},
        {"negative width", arquivo("sfnetne", coluna("NR_NOTA", 0, -5, "true")), false},
        {"width not a number",
         arquivo("sfnetne",
                 "{\"campo\":\"NR_NOTA\",\"posicao\":0,\"largura\":\"x\",\"oculta\":true}"),
         false},
        {"two columns in one place",
         arquivo("sfnetne",
                 coluna("NR_NOTA", 0, 90, "true") + "," + coluna("NR_CHAVE", 0, 90, "false")),
         false},
        {"one column twice",
         arquivo("sfnetne",
                 coluna("NR_NOTA", 0, 90, "true") + "," + coluna("NR_NOTA", 1, 90, "false")),
         false},
        {"too many columns",
         arquivo("sfnetne",
                 [&] {
                     std::string l;
                     for (int i = 0; i <= colunas; ++i)
                         l += (i ? "," : "") + coluna("NR_NOTA", 0, 1, "false");
                     return l;
                 }()),
         false},
        {"too large", std::string(300 * 1024, ' ') + arquivo("sfnetne", ""), false},
    };
    teste::PastaTemporaria pasta;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        QStandardItemModel modelo(0, colunas);
        QTableView visao;
        visao.setModel(&modelo);
        QHeaderView& cabecalho = *visao.horizontalHeader();
        const int larguraPadrao = cabecalho.sectionSize(0);
        const auto caminho = pasta.escreve("sfnetne.grd", caso.conteudo);
        EXPECT_EQ(restauraLayoutGrade(cabecalho, d, caminho), caso.aplica);
        const int nota = d.indice("NR_NOTA");
        EXPECT_EQ(cabecalho.isSectionHidden(nota), caso.aplica);
        EXPECT_EQ(cabecalho.visualIndex(nota), caso.aplica ? 0 : nota);
        for (int i = 0; i < colunas; ++i) {
            if (i != nota) {
                EXPECT_EQ(cabecalho.sectionSize(i), larguraPadrao) << i;
            }
        }
    }
    QStandardItemModel modelo(0, colunas);
    QTableView visao;
    visao.setModel(&modelo);
    // A file that does not exist is reported as not applied.
    EXPECT_FALSE(restauraLayoutGrade(*visao.horizontalHeader(), d, pasta / "nao-existe.grd"));
}

}  // namespace
}  // namespace fiscora
