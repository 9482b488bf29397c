// The detail views on a real installation: "Itens da NF-e" shows the
// focused note's header fields and one row per item, and saves its stored
// XML; "CFOP" lists every note of the NF-e filter's period, one row per
// CFOP; without a focused row both say so.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTableWidget>
#include <set>

#include "janela_teste.h"
#include "ui/dialogos/janela_cfop.h"
#include "ui/dialogos/janela_itens_documento.h"
#include "ui/faixa/faixa.h"
#include "ui/grade/grade.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// Each test builds a fresh installation holding two archived entry notes, 981 and 982, and
// searches the entry grid.
class DetalhesJanela : public ::testing::Test {
protected:
    void SetUp() override {
        amb.abre();
        for (const std::uint32_t numero : {981U, 982U}) {
            notas.push_back(amb.nfe(numero, true));
            // Each note is archived as its own XML file, so the search reads both into the
            // database.
            amb.arquiva({{"n" + std::to_string(numero) + ".xml", notas.back().xml}});
        }
        amb.entradasPesquisadas();
    }

    // "sfnetne" is the entry-note grid used by both detail commands.
    Grade& entradas() { return *amb.janela->grade("sfnetne"); }

    // Counts the stored item rows of one note by joining items to their header on id_nota. The
    // expected row count comes from the database rather than from the generator.
    std::int64_t itensDaNota(std::uint32_t numero) {
        return amb.conexao().inteiro(
            "SELECT COUNT(*) FROM snfetnei i JOIN snfetne n ON n.id_nota = i.id_nota "
            "WHERE n.nr_nota = :n",
            {{"n", static_cast<std::int64_t>(numero)}});
    }

    teste::InstalacaoJanela amb;
    std::vector<gerador::DocumentoGerado> notas;
};

TEST_F(DetalhesJanela, ItensShowsTheFocusedNotesFieldsAndItemsAndSavesItsXml) {
    Grade& g = entradas();
    ASSERT_EQ(g.modelo().rowCount(), 2);
    g.focaLinha(0);
    // The number is read from the focused row, not assumed to be 981, because the grid's order
    // decides which note row 0 holds.
    const auto numero =
        static_cast<std::uint32_t>(g.modelo().texto(0, g.definicao().indice("NR_NOTA")).toUInt());
    const fs::path salvo = amb.pasta / "nota.xml";
    int linhasItens = -1;
    QString numeroNoCabecalho;
    // aoDialogo answers each modal dialog in place of the user. Here exportaXml opens a file
    // dialog from inside the items window. The first branch accepts it with the chosen path, and
    // then the items window itself is closed as rejected.
    amb.aoDialogo = [&](QDialog& d) {
        if (auto* escolha = qobject_cast<QFileDialog*>(&d)) {
            escolha->selectFile(QString::fromStdString(salvo.string()));
            return static_cast<int>(QDialog::Accepted);
        }
        if (auto* v = qobject_cast<JanelaItensDocumento*>(&d)) {
            linhasItens = v->itens().rowCount();
            QTableWidget& c = v->cabecalho();
            // The header table lists one field per row, named by its vertical header, with the
            // value in column 0.
            for (int l = 0; l < c.rowCount(); ++l) {
                if (c.verticalHeaderItem(l)->text() == QStringLiteral("NR_NOTA")) {
                    numeroNoCabecalho = c.item(l, 0)->text();
                }
            }
            v->exportaXml();
        }
        return static_cast<int>(QDialog::Rejected);
    };
    amb.janela->comando(QStringLiteral("btnItensNFe"))->trigger();

    EXPECT_EQ(numeroNoCabecalho, QString::number(numero));
    EXPECT_EQ(linhasItens, itensDaNota(numero));
    ASSERT_TRUE(fs::exists(salvo));
    // caixas records each message box in order, so back() is the last one shown.
    EXPECT_EQ(amb.caixas.back().texto, QStringLiteral("XML exportado com sucesso!"));
    const std::string xml = amb.pasta.le("nota.xml");
    // The saved file must be the focused note's own XML, which carries its number in nNF.
    EXPECT_NE(xml.find("<nNF>" + std::to_string(numero) + "</nNF>"), std::string::npos);
}

TEST_F(DetalhesJanela, CfopListsEveryNoteOfThePeriodNotOnlyTheFocusedOne) {
    Grade& g = entradas();
    g.focaLinha(0);
    std::set<QString> notasListadas;
    int linhas = 0;
    amb.aoDialogo = [&](QDialog& d) {
        if (auto* c = qobject_cast<JanelaCfop*>(&d)) {
            QTableWidget& t = c->grade();
            linhas = t.rowCount();
            // Column 3 of the CFOP table holds the note number. A set of them shows that both
            // notes are listed even though only row 0 was focused.
            for (int l = 0; l < t.rowCount(); ++l) notasListadas.insert(t.item(l, 3)->text());
        }
        return static_cast<int>(QDialog::Rejected);
    };
    amb.janela->comando(QStringLiteral("btnCFOP"))->trigger();
    EXPECT_EQ(notasListadas, (std::set<QString>{QStringLiteral("981"), QStringLiteral("982")}));
    // The window has one row per distinct note and CFOP pair among the stored items.
    EXPECT_EQ(linhas, amb.conexao().inteiro(
                          "SELECT COUNT(*) FROM (SELECT DISTINCT id_nota, nr_cfop FROM snfetnei)"));
}

TEST_F(DetalhesJanela, WithoutAFocusedRowBothSayNothingIsSelected) {
    // The first search and the deletes run before the second search, so that search returns no
    // rows and nothing can be focused.
    amb.janela->comando(QStringLiteral("btnPesqN"))->trigger();
    amb.conexao().executa("DELETE FROM snfetnei");
    amb.conexao().executa("DELETE FROM snfetnef");
    amb.conexao().executa("DELETE FROM snfetne");
    amb.janela->comando(QStringLiteral("btnPesqN"))->trigger();
    // Processing events lets the empty grid settle before the commands are triggered.
    QApplication::processEvents();
    for (const char* comando : {"btnItensNFe", "btnCFOP"}) {
        // Clearing the recorded boxes before each command makes back() that command's own message.
        amb.caixas.clear();
        amb.janela->comando(QString::fromUtf8(comando))->trigger();
        ASSERT_FALSE(amb.caixas.empty()) << comando;
        EXPECT_EQ(amb.caixas.back().texto, QStringLiteral("Nenhum registro selecionado."));
    }
}

}  // namespace
}  // namespace fiscora
