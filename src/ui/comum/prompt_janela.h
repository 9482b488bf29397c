#pragma once
// Message boxes for the operations' questions and errors. Every modal dialog
// of the desktop runs through `executa`, so that a test can stand in for the
// person and answer without a window ever blocking.

#include <QMessageBox>
#include <QPointer>
#include <functional>

#include "core/prompt.h"

class QDialog;
class QWidget;

namespace fiscora {

// Stands in for QDialog::exec(): returns what exec() would have returned
// (for a message box, the standard button that was pressed).
using ExecutorDialogo = std::function<int(QDialog&)>;

class PromptJanela final : public Prompt {
public:
    explicit PromptJanela(QWidget* pai = nullptr);

    void erro(std::string_view texto, std::string_view titulo = "Erro") override;
    void informacao(std::string_view texto, std::string_view titulo = "Informação") override;
    bool confirma(std::string_view texto, bool semPessoa) override;
    Resposta escolhe(std::string_view texto, Resposta semPessoa) override;
    std::optional<std::string> pedeTexto(std::string_view titulo, std::string_view rotulo,
                                         std::string_view inicial) override;

    // A question box titled "Confirmação", as the window's own commands ask.
    bool pergunta(std::string_view texto, std::string_view titulo = "Confirmação");

    // The window the boxes are centred on; may change once the main window exists.
    void definePai(QWidget* pai) { pai_ = pai; }
    // Empty restores the real dialogs.
    void defineExecutor(ExecutorDialogo executor) { executor_ = std::move(executor); }
    int executa(QDialog& dialogo);

private:
    int caixa(QMessageBox::Icon icone, std::string_view titulo, std::string_view texto,
              QMessageBox::StandardButtons botoes, QMessageBox::StandardButton padrao);

    QPointer<QWidget> pai_;
    ExecutorDialogo executor_;
};

}  // namespace fiscora
