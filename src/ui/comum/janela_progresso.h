#pragma once
// The "TfrmDEdA_s" window, the progress window every long operation shows, advances and hides: a
// borderless strip centred on the main window with a title line, a status
// line and a bar sharing the status line's place. Its display rules are the
// shared EstadoProgresso ones, so the window and the console agree.

#include <QWidget>

#include "core/progresso.h"

class QLabel;
class QProgressBar;

namespace fiscora {

class ModuloDados;

class JanelaProgresso final : public QWidget, public Progress {
    Q_OBJECT
public:
    // `isShown` is the data module's flag: the window appears only while a
    // person works at the program, unless a caller forces it.
    JanelaProgresso(const bool& isShown, QWidget* janelaPrincipal = nullptr);

    void exibe(int total, std::string_view texto, bool forcar = false) override;
    void avanca() override;
    void oculta() override;
    void deixaRodar() override;

    const EstadoProgresso& estado() const { return estado_; }
    QString titulo() const;
    QString mensagem() const;
    bool barraVisivel() const;

private:
    void desenha();

    const bool& isShown_;
    QWidget* janelaPrincipal_;
    EstadoProgresso estado_;
    QLabel* titulo_;
    QLabel* mensagem_;
    QProgressBar* barra_;
};

// The data module's private indicators (the schema upgrade's, which connecting
// may run) become windows like this one, centred on `janelaPrincipal` once it
// is shown. Installed before the start-up check, so that a person sees the
// upgrade rather than a console nobody reads.
void progressoEmJanela(ModuloDados& dm, QWidget* janelaPrincipal = nullptr);

}  // namespace fiscora
