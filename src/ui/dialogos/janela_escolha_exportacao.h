#pragma once
// The "TfrmDEdA_e" window, the export chooser: which kinds of file to export (NF-e, CT-e,
// correction letter, cancellation, or all) and whether to draw the PDFs. "Todos" stands for the
// four kinds and locks them while it is ticked.

#include <QDialog>

#include "output/exporta_documentos.h"

class QCheckBox;
class QListWidget;
class QListWidgetItem;

namespace fiscora {

class JanelaEscolhaExportacao final : public QDialog {
    Q_OBJECT
public:
    // `gerarPdf`: the "Gerar PDF" box at start (the EXPDANFE setting).
    explicit JanelaEscolhaExportacao(bool gerarPdf, QWidget* pai = nullptr);

    // What "&Confirmar" returned; after "C&ancelar" no kind is chosen and
    // only the PDF box's state is kept.
    bool exportaNFe() const { return escolha_.nfe; }
    bool exportaCTe() const { return escolha_.cte; }
    bool exportaCCe() const { return escolha_.cartaCorrecao; }
    bool exportaCancelamento() const { return escolha_.cancelamento; }
    bool geraPdf() const { return escolha_.pdf; }
    const TiposExportacao& escolha() const { return escolha_; }
    bool algumTipo() const;

    QListWidget& lista() { return *lista_; }
    QListWidgetItem& item(int i);  // 0 NF-e, 1 CT-e, 2 CC-e, 3 Cancelamento, 4 Todos
    QCheckBox& chkGerarPdf() { return *pdf_; }

private:
    void mudouItem(QListWidgetItem* item);
    void confirma();
    void cancela();

    QListWidget* lista_;
    QCheckBox* pdf_;
    TiposExportacao escolha_;
};

}  // namespace fiscora
