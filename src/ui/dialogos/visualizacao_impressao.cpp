/*
 * Shows a printout in Qt's print preview. The preview asks for pages through paintRequested, which
 * draws them with ImpressaoDesenhada::desenha onto a full-page, high-resolution printer, and an
 * added "Salvar PDF" action writes the same printout to a chosen file with gravaPdf. Both handlers
 * capture locals by reference, which holds because the dialog runs and closes inside this
 * function.
 */
#include "visualizacao_impressao.h"

#include <QAction>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <exception>

#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"

namespace fiscora {

void mostraImpressao(PromptJanela& prompt, QWidget* pai, const QString& titulo,
                     const QString& nomePdf, const ImpressaoDesenhada& impressao) {
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setFullPage(true);
    impressora.setDocName(titulo);
    QPrintPreviewDialog dialogo(&impressora, pai);
    dialogo.setObjectName(QStringLiteral("frmVisualizacaoImpressao"));
    dialogo.setWindowTitle(QStringLiteral("Fiscora - ") + titulo);
    // One message for a drawing that fails, not one per repaint.
    bool avisou = false;
    QObject::connect(&dialogo, &QPrintPreviewDialog::paintRequested, &dialogo,
                     [&](QPrinter* destino) {
                         try {
                             impressao.desenha(*destino);
                         } catch (const std::exception& e) {
                             if (!avisou) prompt.erro(e.what());
                             avisou = true;
                         }
                     });
    auto* salvar = new QAction(QStringLiteral("Salvar PDF"), &dialogo);
    salvar->setObjectName(QStringLiteral("btnSalvarPDF"));
    QObject::connect(salvar, &QAction::triggered, &dialogo, [&] {
        QFileDialog escolha(&dialogo, QStringLiteral("Salvar PDF"));
        escolha.setAcceptMode(QFileDialog::AcceptSave);
        escolha.setNameFilter(QStringLiteral("PDF (*.pdf)"));
        escolha.setDefaultSuffix(QStringLiteral("pdf"));
        // The proposed name is only a starting point; the user may pick any path, and the message
        // reports the path actually chosen.
        escolha.selectFile(nomePdf);
        if (prompt.executa(escolha) != QDialog::Accepted || escolha.selectedFiles().isEmpty()) {
            return;
        }
        const std::filesystem::path arquivo(utf8(escolha.selectedFiles().front()));
        try {
            impressao.gravaPdf(arquivo);
            prompt.informacao("PDF gravado em " + arquivo.string());
        } catch (const std::exception& e) {
            prompt.erro(e.what());
        }
    });
    // The action goes onto the preview's toolbar, after a separator, when a toolbar is found;
    // otherwise it is only attached to the dialog.
    if (auto* barra = dialogo.findChild<QToolBar*>()) {
        barra->addSeparator();
        barra->addAction(salvar);
    } else {
        dialogo.addAction(salvar);
    }
    prompt.executa(dialogo);
}

}  // namespace fiscora
