// The desktop's exports over a real installation: the chooser's kinds and
// its "Todos", the ribbon's "XML individual" writing the selected notes into
// the default folder and marking them exported, and "Exportar dados da
// tabela" writing the grid on screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>

#include "janela_teste.h"
#include "ui/dialogos/janela_escolha_exportacao.h"
#include "ui/faixa/faixa.h"
#include "ui/grade/grade.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

struct CasoEscolha {
    // Each index is toggled in order, so an index listed twice ends where it started.
    std::vector<int> marcados;  // items ticked by the user, in order
    bool confirma;
    TiposExportacao esperado;
    const char* descricao;
};

TEST(EscolhaExportacao, devolveOsTiposMarcadosTodosOuNenhumAoCancelar) {
    const CasoEscolha casos[] = {
        {{}, true, {.nfe = true, .pdf = true}, "só a NF-e marcada de início"},
        {{2, 3},
         true,
         {.nfe = true, .cartaCorrecao = true, .cancelamento = true, .pdf = true},
         "mais CC-e e canc"},
        {{4},
         true,
         {.nfe = true, .cte = true, .cartaCorrecao = true, .cancelamento = true, .pdf = true},
         "Todos"},
        {{4, 4, 1}, true, {.cte = true, .pdf = true}, "Todos desmarcado e CT-e"},
        {{2}, false, {.pdf = true}, "cancelado"},
    };
    for (const auto& c : casos) {
        JanelaEscolhaExportacao escolha(true);
        for (const int i : c.marcados) {
            QListWidgetItem& item = escolha.item(i);
            item.setCheckState(item.checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        if (c.marcados == std::vector<int>{4}) {
            for (int i = 0; i < 4; ++i) {
                EXPECT_FALSE(escolha.item(i).flags() & Qt::ItemIsEnabled) << c.descricao;
                EXPECT_EQ(escolha.item(i).checkState(), Qt::Unchecked) << c.descricao;
            }
        }
        if (c.marcados == std::vector<int>{4, 4, 1}) {
            escolha.item(0).setCheckState(Qt::Unchecked);
            EXPECT_TRUE(escolha.item(0).flags() & Qt::ItemIsEnabled);
        }
        escolha.findChild<QPushButton*>(c.confirma ? "btnConfirmar" : "btnCancelar")->click();
        const auto& e = escolha.escolha();
        EXPECT_EQ(e.nfe, c.esperado.nfe) << c.descricao;
        EXPECT_EQ(e.cte, c.esperado.cte) << c.descricao;
        EXPECT_EQ(e.cartaCorrecao, c.esperado.cartaCorrecao) << c.descricao;
        EXPECT_EQ(e.cancelamento, c.esperado.cancelamento) << c.descricao;
        EXPECT_EQ(e.pdf, c.esperado.pdf) << c.descricao;
    }
}

class ExportacaoJanela : public ::testing::Test {
protected:
    void SetUp() override {
        amb.abre();
        amb.arquiva({{"n901.xml", amb.nfe(901, true).xml}, {"n902.xml", amb.nfe(902, true).xml}});
        // Exports go to a "exportados" folder inside the test's own folder.
        amb.dm->config.Exporta.DirExpPadrao = (amb.pasta / "exportados").string();
        amb.dm->config.Exporta.NMXML = 5;
        // The folder is created here, before any export command runs.
        fs::create_directories(amb.pasta / "exportados");
    }

    Grade& entradas() { return amb.entradasPesquisadas(); }

    teste::InstalacaoJanela amb;
};

TEST_F(ExportacaoJanela, xmlIndividualGravaAsNotasSelecionadasNaPastaPadraoEMarcaAsExportadas) {
    Grade& g = entradas();
    ASSERT_EQ(g.modelo().rowCount(), 2);
    g.focaLinha(0);
    // Focusing row 0 and then selecting every row makes the command act on both notes, not only
    // the focused one.
    g.visao().selectAll();
    amb.aoDialogo = [](QDialog& d) {
        if (qobject_cast<JanelaEscolhaExportacao*>(&d) == nullptr)
            return static_cast<int>(QDialog::Rejected);
        // The chooser is confirmed with its starting choice of NF-e only, so one XML file is
        // written per selected note.
        d.findChild<QPushButton*>("btnConfirmar")->click();
        return d.result();
    };
    amb.janela->comando(QStringLiteral("btnExportaNFeXML individual"))->trigger();
    std::size_t arquivos = 0;
    for (const auto& e : fs::directory_iterator(amb.pasta / "exportados")) {
        EXPECT_EQ(e.path().extension(), ".xml");
        ++arquivos;
    }
    EXPECT_EQ(arquivos, 2u);
    ASSERT_FALSE(amb.caixas.empty());
    EXPECT_TRUE(amb.caixas.back().texto.startsWith(
        QStringLiteral("2 arquivo(s) exportado(s) com sucesso!")))
        << amb.caixas.back().texto.toStdString();
    // Both exported notes are marked with fg_exp 'S'.
    EXPECT_EQ(amb.conexao().inteiro("SELECT COUNT(*) FROM snfetne WHERE fg_exp = 'S'"), 2);
}

TEST_F(ExportacaoJanela, paginaDeCteExportaOCteSelecionadoMesmoComOEscolhedorCancelado) {
    gerador::OpcoesCTe opcoes;
    opcoes.numero = 771;
    opcoes.cnpjDestinatario = teste::kEmpresaPropria;
    opcoes.emissao = hoje();
    amb.arquiva({{"cte771.xml", amb.gerador.geraCTe(opcoes).xml}});
    amb.janela->faixa().selecionaAba(QStringLiteral("CT-e"));
    QApplication::processEvents();
    amb.janela->comando(QStringLiteral("btnPesquisarCTe"))->trigger();
    QApplication::processEvents();
    Grade& g = *amb.janela->grade("sfnetct");
    ASSERT_EQ(g.modelo().rowCount(), 1);
    g.focaLinha(0);
    amb.aoDialogo = [](QDialog& d) {
        if (auto* escolha = qobject_cast<JanelaEscolhaExportacao*>(&d)) {
            // Even with the chooser cancelled, the CT-e page's XML export still writes the focused
            // CT-e.
            escolha->findChild<QPushButton*>("btnCancelar")->click();
        }
        return static_cast<int>(QDialog::Rejected);
    };
    amb.janela->comando(QStringLiteral("btnExportaCTeXML individual"))->trigger();
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(amb.pasta / "exportados")) {
        nomes.push_back(e.path().filename().string());
    }
    ASSERT_EQ(nomes.size(), 1u);
    // The exported file name starts with the CT-e's number and a dash.
    EXPECT_EQ(nomes[0].substr(0, 4), "771-");
    // One row exported: no "Atualizando registros...", and still marked.
    EXPECT_EQ(amb.conexao().inteiro("SELECT COUNT(*) FROM snfetct WHERE fg_exp = 'S'"), 1);
    ASSERT_FALSE(amb.caixas.empty());
    EXPECT_TRUE(amb.caixas.back().texto.startsWith(
        QStringLiteral("1 arquivo(s) exportado(s) com sucesso!")));
}

TEST_F(ExportacaoJanela, exportarDadosDaTabelaGravaAGradeDaTelaEmTexto) {
    Grade& g = entradas();
    ASSERT_EQ(g.modelo().rowCount(), 2);
    const fs::path arquivo = amb.pasta / "Tabela.txt";
    amb.aoDialogo = [&](QDialog& d) {
        auto* dialogo = qobject_cast<QFileDialog*>(&d);
        if (dialogo == nullptr) return static_cast<int>(QDialog::Rejected);
        dialogo->selectFile(QString::fromStdString(arquivo.string()));
        return static_cast<int>(QDialog::Accepted);
    };
    amb.janela->comando(QStringLiteral("btnExportaTabelaTexto"))->trigger();
    const std::string texto = amb.pasta.le("Tabela.txt");
    EXPECT_NE(texto.find("901"), std::string::npos) << texto;
    EXPECT_NE(texto.find("902"), std::string::npos) << texto;
    // Three line breaks are expected for the grid's two rows.
    EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 3) << texto;
    ASSERT_FALSE(amb.caixas.empty());
    // Success is reported by a message ending in " exportado".
    EXPECT_TRUE(amb.caixas.back().texto.endsWith(QStringLiteral(" exportado")));
}

TEST_F(ExportacaoJanela, exportarDadosDaTabelaQueNaoPodeSerGravadaDizOMotivo) {
    Grade& g = entradas();
    ASSERT_EQ(g.modelo().rowCount(), 2);
    // The folder named is an ordinary file: nothing can be written under it.
    amb.pasta.escreve("comum", "");
    const fs::path arquivo = amb.pasta / "comum" / "Tabela.txt";
    amb.aoDialogo = [&](QDialog& d) {
        auto* dialogo = qobject_cast<QFileDialog*>(&d);
        if (dialogo == nullptr) return static_cast<int>(QDialog::Rejected);
        dialogo->selectFile(QString::fromStdString(arquivo.string()));
        return static_cast<int>(QDialog::Accepted);
    };
    amb.janela->comando(QStringLiteral("btnExportaTabelaTexto"))->trigger();
    ASSERT_FALSE(amb.caixas.empty());
    EXPECT_EQ(amb.caixas.back().titulo, "Erro");
    const QString cabecalho = QString::fromUtf8("Erro na exportação do arquivo ") +
                              QString::fromStdString(arquivo.string());
    // The error text is the header with the path, followed on a new line by the write failure and
    // the same path.
    EXPECT_EQ(amb.caixas.back().texto, cabecalho + QStringLiteral("\nfalha de gravação: ") +
                                           QString::fromStdString(arquivo.string()));
}

}  // namespace
}  // namespace fiscora
