// The management page over a database of its own: the charts carry the
// day totals and the taxes of the period twelve days a page, the table
// lists every note with its footer sums under the "#" columns, and a chart
// saves as a PNG. One page is rendered offscreen for a look.

#include "ui/paginas/pagina_gerencial.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>
#include <cstdlib>

#include "support/banco_teste.h"
#include "support/pasta_temporaria.h"
#include "ui/comum/prompt_janela.h"

namespace fiscora {
namespace {

// Builds a management-report page over a fresh test database and checks its charts, its table and
// its PNG export. The fixture creates the schema, two entities and fifteen notes dated March 2026
// with one item each. It builds the page with a progress sink that does nothing and a prompt whose
// dialogs the test can answer, then sets the report period to the whole month. Each test triggers
// one of the page's actions and reads back what the chart series and axis, the table, the export
// or the saved file hold.
class ProgressoMudo final : public Progress {
public:
    void exibe(int, std::string_view, bool) override {}
    void avanca() override {}
    void oculta() override {}
};

class PaginaGerencialTest : public teste::ComBancoTeste {
protected:
    void SetUp() override {
        banco.criaEsquema();
        for (const char* cnpj : {"1", "2"}) {
            conexao().executa("INSERT INTO snfete (nr_cnpj, nm_entidade) VALUES (:c, 'E')",
                              {{"c", std::string(cnpj)}});
        }
        // Fourteen days with one note each, the 3rd with a second note.
        for (int dia = 1; dia <= 14; ++dia) nota(dia, dia, "10.00", "1.00");
        // Note 100 also falls on the 3rd, so that day totals 10.00 + 5.00 = 15.00 with ICMS 1.00 +
        // 0.50 = 1.50, the values checked at index 2 of both charts.
        nota(100, 3, "5.00", "0.50");
        pagina = std::make_unique<PaginaGerencial>(conexao(), prompt, progresso);
        pagina->edtDtInicialRela().setDate(QDate(2026, 3, 1));
        pagina->edtDtFinalRela().setDate(QDate(2026, 3, 31));
    }

    // Inserts a note whose number and key both repeat id and whose two CNPJ fields point to the
    // entities made in SetUp, plus one item carrying the ICMS value; vr_total of the header is
    // what the volume chart adds up per day.
    void nota(int id, int dia, const char* total, const char* icms) {
        conexao().executa(
            "INSERT INTO snfetne (id_nota, nr_nota, ds_serie, dt_emissao, nr_cnpje, nr_cnpjd, "
            "nr_chave, vr_total) VALUES (:id, :id, '1', :dt, '1', '2', :chave, :total)",
            {{"id", std::int64_t{id}},
             {"dt", DataHora{2026, 3, dia, 0, 0, 0}},
             {"chave", std::to_string(id)},
             {"total", Decimal{total}}});
        conexao().executa(
            "INSERT INTO snfetnei (id_nota, nr_item, vr_total, vr_icms) VALUES (:id, 1, 1, :icms)",
            {{"id", std::int64_t{id}}, {"icms", Decimal{icms}}});
    }

    // Gives the chart's first series as bar series, or null when the chart has no series or its
    // first one is of another kind; the tests assert against that null.
    static QBarSeries* barras(QChart& chart) {
        return qobject_cast<QBarSeries*>(chart.series().value(0));
    }

    PromptJanela prompt;
    ProgressoMudo progresso;
    std::unique_ptr<PaginaGerencial> pagina;
};

TEST_F(PaginaGerencialTest, TheChartsCarryTheDaysOfThePeriodTwelveAPage) {
    pagina->btnPesquisar().trigger();
    QBarSeries* volume = barras(pagina->graficoVolume());
    ASSERT_NE(volume, nullptr);
    ASSERT_EQ(volume->count(), 1);
    QBarSet* total = volume->barSets().front();
    // Fourteen days carry notes, twelve per page: the first page covers 1 to 12 March, so
    // paginas() is 2 and page 1 holds the last two days.
    ASSERT_EQ(total->count(), 12);
    EXPECT_DOUBLE_EQ(total->at(0), 10.0);
    EXPECT_DOUBLE_EQ(total->at(2), 15.0);  // the 3rd: two notes
    auto* dias =
        qobject_cast<QBarCategoryAxis*>(pagina->graficoVolume().axes(Qt::Horizontal).front());
    EXPECT_EQ(dias->at(0), QStringLiteral("01/03"));
    EXPECT_EQ(dias->titleText(), QStringLiteral("Dia (01/03/2026 a 12/03/2026)"));
    EXPECT_EQ(pagina->paginas(), 2);

    QBarSeries* impostos = barras(pagina->graficoImpostos());
    ASSERT_NE(impostos, nullptr);
    EXPECT_EQ(impostos->count(), 8);  // ICMS to COFINSST
    EXPECT_EQ(pagina->graficoImpostos().title(), QStringLiteral("Impostos - NF-e Entrada"));
    EXPECT_EQ(impostos->barSets().front()->label(), QStringLiteral("ICMS"));
    // Index 2 is the 3rd, whose two items give ICMS 1.00 + 0.50 = 1.5.
    EXPECT_DOUBLE_EQ(impostos->barSets().front()->at(2), 1.5);

    pagina->mudaPagina(1);
    EXPECT_EQ(barras(pagina->graficoVolume())->barSets().front()->count(), 2);
}

TEST_F(PaginaGerencialTest, TheTableListsEveryNoteAndSumsTheMarkedColumns) {
    pagina->btnTabela().trigger();
    EXPECT_FALSE(pagina->niveis().isTabVisible(0));
    QTableWidget& t = pagina->tabelaImpostos();
    ASSERT_EQ(t.rowCount(), 16);  // fifteen notes and the footer
    QStringList legendas;
    for (int c = 0; c < t.columnCount(); ++c) legendas << t.horizontalHeaderItem(c)->text();
    EXPECT_TRUE(legendas.contains(QStringLiteral("Total Nota")));
    EXPECT_TRUE(legendas.contains(QStringLiteral("Qtd Itens")));
    const int rodape = t.rowCount() - 1;
    // Column 0 of the footer counts the notes (15), and the Total Nota column sums 14 × 10.00 +
    // 5.00 = 145.00 in currency format.
    EXPECT_EQ(t.item(rodape, 0)->text(), QStringLiteral("15"));
    EXPECT_EQ(
        t.item(rodape, static_cast<int>(legendas.indexOf(QStringLiteral("Total Nota"))))->text(),
        QStringLiteral("R$ 145,00"));
    // "Exportar dados da tabela" writes what the table shows.
    const TabelaExportada exportada = pagina->tabelaExportada();
    // The export holds the fifteen note rows without the footer, and its fields line up by index
    // with the table's columns, so the header position finds the matching field.
    ASSERT_EQ(exportada.linhas.size(), 15U);
    const auto totalNota = static_cast<std::size_t>(legendas.indexOf(QStringLiteral("Total Nota")));
    EXPECT_EQ(exportada.campos[totalNota].titulo, "Total Nota");
    EXPECT_EQ(exportada.campos[totalNota].tipo, TipoCampo::Moeda);
}

TEST_F(PaginaGerencialTest, AChartSavesAsAPngAndLooksRightOffscreen) {
    // The page is sized and shown before the search so the chart is laid out before it is saved.
    pagina->resize(1100, 600);
    pagina->show();
    pagina->btnPesquisar().trigger();
    QApplication::processEvents();
    teste::PastaTemporaria pasta;
    const auto arquivo = pasta / "grafico.png";
    // Dialogs passed to the prompt are answered here: a file dialog gets the target file selected
    // and is accepted, and any other dialog is rejected, so the save can only write to the
    // temporary folder.
    prompt.defineExecutor([&](QDialog& d) {
        if (auto* escolha = qobject_cast<QFileDialog*>(&d)) {
            escolha->selectFile(QString::fromStdString(arquivo.string()));
            return static_cast<int>(QDialog::Accepted);
        }
        return static_cast<int>(QDialog::Rejected);
    });
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    pagina->btnSalvarPng().trigger();
    ASSERT_TRUE(std::filesystem::exists(arquivo));
    // A null QImage would mean the file cannot be read as an image.
    EXPECT_FALSE(QImage(QString::fromStdString(arquivo.string())).isNull());
    // FISCORA_GRAFICO=FILE keeps a copy to look at.
    if (const char* copia = std::getenv("FISCORA_GRAFICO")) {
        std::filesystem::copy_file(arquivo, copia,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace
}  // namespace fiscora
