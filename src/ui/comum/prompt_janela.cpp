/*
 * Carries out the Prompt questions and messages with Qt message boxes and an input dialog, each
 * parented to the window held in pai_. Each dialog is built on the stack by caixa or pedeTexto and
 * then passed to executa. executa hands it to the test executor when one is set and otherwise runs
 * it modally. The result is therefore whatever exec() or the executor returned.
 */
#include "prompt_janela.h"

#include <QInputDialog>

#include "ui/comum/texto_qt.h"

namespace fiscora {

PromptJanela::PromptJanela(QWidget* pai) : pai_(pai) {}

int PromptJanela::executa(QDialog& dialogo) {
    // An executor set through defineExecutor takes the whole decision and the dialog is never
    // shown. Its return must use the codes exec() would give, which for a box is the pressed
    // standard button.
    if (executor_) return executor_(dialogo);
    return dialogo.exec();
}

int PromptJanela::caixa(QMessageBox::Icon icone, std::string_view titulo, std::string_view texto,
                        QMessageBox::StandardButtons botoes, QMessageBox::StandardButton padrao) {
    // pai_ is a QPointer, so data() gives nullptr once the parent window is gone, and the box then
    // opens without a parent.
    QMessageBox box(icone, qtexto(titulo), qtexto(texto), botoes, pai_.data());
    box.setDefaultButton(padrao);
    return executa(box);
}

void PromptJanela::erro(std::string_view texto, std::string_view titulo) {
    caixa(QMessageBox::Critical, titulo, texto, QMessageBox::Ok, QMessageBox::Ok);
}

void PromptJanela::informacao(std::string_view texto, std::string_view titulo) {
    caixa(QMessageBox::Information, titulo, texto, QMessageBox::Ok, QMessageBox::Ok);
}

// The second argument is ignored here. The call is the same Yes/No question, with No as the
// default button.
bool PromptJanela::confirma(std::string_view texto, bool) {
    return pergunta(texto);
}

bool PromptJanela::pergunta(std::string_view texto, std::string_view titulo) {
    return caixa(QMessageBox::Question, titulo, texto, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::No) == QMessageBox::Yes;
}

// The fallback answer is ignored here as well. Any result other than Yes or No, including one from
// an executor, maps to Cancelar.
Prompt::Resposta PromptJanela::escolhe(std::string_view texto, Resposta) {
    const int r =
        caixa(QMessageBox::Question, "Confirmação", texto,
              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    if (r == QMessageBox::Yes) return Resposta::Sim;
    if (r == QMessageBox::No) return Resposta::Nao;
    return Resposta::Cancelar;
}

std::optional<std::string> PromptJanela::pedeTexto(std::string_view titulo, std::string_view rotulo,
                                                   std::string_view inicial) {
    QInputDialog dialogo(pai_.data());
    dialogo.setWindowTitle(qtexto(titulo));
    dialogo.setLabelText(qtexto(rotulo));
    dialogo.setTextValue(qtexto(inicial));
    // A dialog that is not accepted gives nullopt, so callers can tell a cancel apart from an
    // accepted empty text.
    if (executa(dialogo) != QDialog::Accepted) return std::nullopt;
    return dialogo.textValue().toStdString();
}

}  // namespace fiscora
