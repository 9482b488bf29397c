// Grid layouts: stored when the window closes, back when it opens again,
// and a file that cannot be trusted leaves the grid as it was made.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <filesystem>

#include "janela_teste.h"
#include "support/pasta_temporaria.h"
#include "ui/grade.h"
#include "ui/layout_grade.h"

namespace fiscora {
namespace {

TEST(LayoutsGrade, TheWindowStoresEachGridsLayoutOnCloseAndRestoresItOnOpen) {
    teste::InstalacaoJanela amb;
    amb.abre();
    Grade* g = amb.janela->grade("sfnetne");
    ASSERT_NE(g, nullptr);
    QHeaderView& cabecalho = *g->visao().horizontalHeader();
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
    QHeaderView& depois = *amb.janela->grade("sfnetne")->visao().horizontalHeader();
    EXPECT_EQ(depois.visualIndex(nota), 0);
    EXPECT_EQ(depois.sectionSize(chave), 333);
    EXPECT_TRUE(depois.isSectionHidden(emitente));
    EXPECT_TRUE(depois.isSectionHidden(d.indice("DS_VERSAO")));
    // Another grid kept its own layout.
    EXPECT_EQ(amb.janela->grade("sfnetns")->visao().horizontalHeader()->visualIndex(0), 0);
    amb.fecha();

    // A damaged file is ignored when the window opens.
    amb.pasta.escreve("sfnetne.grd", std::string("\x00\xff{\"versao\":", 12));
    amb.abre();
    QHeaderView& padrao = *amb.janela->grade("sfnetne")->visao().horizontalHeader();
    EXPECT_EQ(padrao.visualIndex(nota), nota);
    EXPECT_FALSE(padrao.isSectionHidden(emitente));
    amb.fecha();
}

// The file's contents, case by case, on a view with the entry grid's columns.
TEST(LayoutsGrade, AFileThatCannotBeTrustedLeavesTheDefaultLayout) {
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
        EXPECT_EQ(restauraLayoutGrade(visao, d, caminho), caso.aplica);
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
    EXPECT_FALSE(restauraLayoutGrade(visao, d, pasta / "nao-existe.grd"));
}

}  // namespace
}  // namespace fiscora
