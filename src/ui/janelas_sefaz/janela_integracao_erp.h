#pragma once
// The "TfrmDEdA_qlv" window, the ERP integration: the requests the ERP queued in SNFETNMQLV, one
// row each with the event's name, and, as the cycle sends them, SEFAZ's
// status and text beside each; a bar over the queue. The cycle opens it
// modally for its hand-off step and it closes itself when the queue is done.
// The start button of the original window stays hidden: the cycle runs the
// queue, never a click.

#include <QDialog>

#include "manifesto/integracao_erp.h"

class QProgressBar;
class QPushButton;
class QTableWidget;

namespace fiscora {

class JanelaIntegracaoErp final : public QDialog, public AcompanhamentoIntegracao {
    Q_OBJECT
public:
    explicit JanelaIntegracaoErp(QWidget* pai = nullptr);

    void iniciaFila(const std::vector<PedidoIntegracao>& pedidos) override;
    void concluiPedido(std::size_t indice, std::optional<int> cStat,
                       std::string_view motivo) override;
    void encerraFila() override;

    // The grid's text for an event code ("Ciência da operação" for 4).
    static QString textoEvento(int evento);

    QTableWidget& grade() { return *grade_; }
    QProgressBar& barra() { return *barra_; }

private:
    QTableWidget* grade_;
    QProgressBar* barra_;
    QPushButton* iniciar_;
};

}  // namespace fiscora
