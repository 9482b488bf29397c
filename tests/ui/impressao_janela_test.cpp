// "DANFe" and "DACTe" on real installations: the focused document drawn
// from its stored XML into the preview, and "Salvar PDF" writing the same
// printout; a stored printout opened unchanged with the
// system's program from a copy in DirTemp that goes with the window; a note
// without its XML said as such.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QUrl>
#include <fstream>
#include <iterator>

#include "core/datas.h"
#include "janela_teste.h"
#include "report/leitura_pdf.h"
#include "ui/faixa/faixa.h"
#include "ui/grade/grade.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

// Records the files the window hands to the system's program.
class Abertos : public QObject {
    Q_OBJECT
public:
    // Registering an object for the file scheme makes QDesktopServices::openUrl call its abre slot
    // instead of the system's program, so the test sees each opened path; the destructor removes
    // the handler so it does not outlive the test.
    Abertos() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "abre"); }
    ~Abertos() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    std::vector<fs::path> arquivos;
    std::vector<std::string> conteudos;
public slots:
    // Reads the bytes as soon as the file is handed over, because the test later closes the window
    // and checks that this copy is gone.
    void abre(const QUrl& url) {
        arquivos.emplace_back(url.toLocalFile().toStdString());
        std::ifstream entrada(arquivos.back(), std::ios::binary);
        conteudos.emplace_back(std::istreambuf_iterator<char>(entrada),
                               std::istreambuf_iterator<char>());
    }
};

class ImpressaoJanela : public ::testing::Test {
protected:
    void SetUp() override {
        amb.abre();
        nota = amb.nfe(961, true);
        amb.arquiva({{"n961.xml", nota.xml}});
    }

    // The fresh installation holds only note 961, so the entry search must return one row, which
    // is then focused for the print commands.
    void focaNota() {
        Grade& g = amb.entradasPesquisadas();
        ASSERT_EQ(g.modelo().rowCount(), 1);
        g.focaLinha(0);
    }

    teste::InstalacaoJanela amb;
    gerador::DocumentoGerado nota;
};

TEST_F(ImpressaoJanela, TheDanfeIsDrawnIntoThePreviewAndSalvarPdfWritesIt) {
    const fs::path pdf = amb.pasta / "salvo.pdf";
    int paginas = 0;
    // Both dialogs pass through this hook: the preview is laid out and its pages counted, then its
    // save-PDF action opens the file dialog, which is pointed at salvo.pdf and accepted; the
    // preview itself is rejected once saving returns.
    amb.aoDialogo = [&](QDialog& d) {
        if (auto* escolha = qobject_cast<QFileDialog*>(&d)) {
            escolha->selectFile(QString::fromStdString(pdf.string()));
            return static_cast<int>(QDialog::Accepted);
        }
        if (auto* previa = qobject_cast<QPrintPreviewDialog*>(&d)) {
            auto* widget = previa->findChild<QPrintPreviewWidget*>();
            // updatePreview renders the pages now, so pageCount reflects the drawn DANFe rather
            // than a preview not yet laid out.
            widget->updatePreview();
            paginas = widget->pageCount();
            previa->findChild<QAction*>(QStringLiteral("btnSalvarPDF"))->trigger();
        }
        return static_cast<int>(QDialog::Rejected);
    };
    focaNota();
    amb.janela->comando(QStringLiteral("btnDANFe"))->trigger();

    EXPECT_EQ(paginas, 1);
    ASSERT_TRUE(fs::exists(pdf));
    // File existence is asserted before this skip, so it is checked even where pdftotext is
    // missing.
    if (!teste::temFerramentasPdf()) GTEST_SKIP() << "pdftotext ausente";
    const auto texto = teste::juntas(teste::paginasTexto(amb.pasta, pdf));
    // Spaces are stripped before searching so the access key is found however the extracted text
    // spaces it.
    EXPECT_NE(teste::semEspacos(texto).find(nota.chave), std::string::npos);
}

TEST_F(ImpressaoJanela, TheFocusedCteIsDrawnIntoThePreview) {
    gerador::OpcoesCTe opcoes;
    opcoes.numero = 971;
    opcoes.cnpjDestinatario = teste::kEmpresaPropria;
    opcoes.emissao = hoje();
    amb.arquiva({{"cte971.xml", amb.gerador.geraCTe(opcoes).xml}});
    // Switching to the CT-e tab and letting events run makes its grid available before the search
    // command and the grid lookup.
    amb.janela->faixa().selecionaAba(QStringLiteral("CT-e"));
    QApplication::processEvents();
    amb.janela->comando(QStringLiteral("btnPesquisarCTe"))->trigger();
    Grade& g = *amb.janela->grade("sfnetct");
    ASSERT_EQ(g.modelo().rowCount(), 1);
    g.focaLinha(0);
    QString titulo;
    int paginas = 0;
    amb.aoDialogo = [&](QDialog& d) {
        if (auto* previa = qobject_cast<QPrintPreviewDialog*>(&d)) {
            titulo = previa->windowTitle();
            auto* widget = previa->findChild<QPrintPreviewWidget*>();
            widget->updatePreview();
            paginas = widget->pageCount();
        }
        return static_cast<int>(QDialog::Rejected);
    };
    amb.janela->comando(QStringLiteral("btnDACTe"))->trigger();
    EXPECT_EQ(titulo, QStringLiteral("Fiscora - DACTE"));
    EXPECT_EQ(paginas, 1);
    // No message box means the stored CT-e XML was found and drawn without complaint.
    EXPECT_TRUE(amb.caixas.empty());
}

TEST_F(ImpressaoJanela, AStoredDanfeIsOpenedUnchangedAndItsCopyGoesWithTheWindow) {
    // A stored printout is opened as is, so exactly these bytes, not a drawing made from the XML,
    // must reach the opened file.
    const std::string guardado = "%PDF-1.4 guardado pelo emissor";
    amb.conexao().executa(
        "UPDATE snfetnef SET df_danfe = :pdf WHERE id_nota = (SELECT id_nota FROM snfetne)",
        {{"pdf", Binario{guardado}}});
    Abertos abertos;
    focaNota();
    amb.janela->comando(QStringLiteral("btnDANFe"))->trigger();

    ASSERT_EQ(abertos.arquivos.size(), 1U);
    EXPECT_EQ(abertos.conteudos.front(), guardado);
    // The copy sits in the installation's tmp folder and is removed by closing the window, which
    // is checked next.
    EXPECT_EQ(abertos.arquivos.front().parent_path(), amb.pasta / "tmp");
    amb.fecha();
    EXPECT_FALSE(fs::exists(abertos.arquivos.front()));
}

TEST_F(ImpressaoJanela, ANoteWithoutItsXmlIsSaidAndNothingIsShown) {
    // Clearing df_xml on every stored note leaves the DANFe nothing to draw from, so the window
    // answers with a message box instead of a preview.
    amb.conexao().executa("UPDATE snfetnef SET df_xml = NULL");
    focaNota();
    amb.janela->comando(QStringLiteral("btnDANFe"))->trigger();
    ASSERT_FALSE(amb.caixas.empty());
    EXPECT_EQ(amb.caixas.back().texto, QStringLiteral("XML da NFe não existe."));
}

}  // namespace
}  // namespace fiscora

#include "impressao_janela_test.moc"
