#pragma once
// The "TfrmKvoNfeM_r" window, the batches of a distribution query: one line per batch with its
// result, the highest NSU SEFAZ holds, a bar over the batch's documents and
// "Interromper", which the query reads between batches.

#include <QDialog>
#include <atomic>

#include "manifesto/consulta_destinadas.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace fiscora {

class JanelaLotesDistribuicao final : public QDialog, public AcompanhamentoDestinadas {
    Q_OBJECT
public:
    explicit JanelaLotesDistribuicao(QWidget* pai = nullptr);

    void iniciaLote(int numero, std::string_view maxNSU, int documentos) override;
    void avancaDocumento() override;
    void concluiLote(int processados, int incluidos, std::string_view nsu,
                     std::string_view dataLote) override;

    // The query ended: "Processo interrompido" with the warning that SEFAZ
    // holds more, or "Processo encerrado"; "Fechar" on, "Interromper" off.
    void encerra(bool maisDocumentos);

    std::atomic<bool>& parar() { return parar_; }
    QTableWidget& grade() { return *grade_; }
    QLabel& lblLote() { return *lote_; }
    QLineEdit& edtMaxNSU() { return *maxNsu_; }
    QPushButton& btnInterromper() { return *interromper_; }
    QPushButton& btnFechar() { return *fechar_; }

private:
    QTableWidget* grade_;
    QLineEdit* maxNsu_;
    QProgressBar* barra_;
    QLabel* lote_;
    QPushButton* interromper_;
    QPushButton* fechar_;
    std::atomic<bool> parar_{false};
};

}  // namespace fiscora
