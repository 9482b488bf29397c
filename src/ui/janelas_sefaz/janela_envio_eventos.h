#pragma once
// The "TfrmKvoNfeM_e" window, the events being sent: what a run of manifestation events is doing
// (status line, one result line per note, a bar) with "Interromper", which the run reads between
// notes, and "Fechar". Shown beside the window while the run goes on, then modally once it has
// ended.

#include <QDialog>
#include <atomic>

#include "manifesto/manifestacao_destinatario.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace fiscora {

class JanelaEnvioEventos final : public QDialog, public AcompanhamentoEventos {
    Q_OBJECT
public:
    // `titulo`: the operation ("Ciência da emissão", ...); `total`: the notes.
    JanelaEnvioEventos(const QString& titulo, int total, QWidget* pai = nullptr);

    // Lets the window's buttons work between two notes.
    void status(std::string_view texto) override;
    void resultado(std::string_view chave, std::string_view texto) override;

    // The run ended: "Processo encerrado", "Interromper" off.
    void encerra();

    std::atomic<bool>& parar() { return parar_; }
    QLabel& lblTitulo() { return *titulo_; }
    QLabel& lblStatus() { return *status_; }
    QTableWidget& grade() { return *grade_; }
    QProgressBar& barra() { return *barra_; }
    QPushButton& btnInterromper() { return *interromper_; }
    QPushButton& btnFechar() { return *fechar_; }

private:
    QLabel* titulo_;
    QTableWidget* grade_;
    QLabel* status_;
    QProgressBar* barra_;
    QPushButton* interromper_;
    QPushButton* fechar_;
    std::atomic<bool> parar_{false};
};

}  // namespace fiscora
