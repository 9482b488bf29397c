// FiscoraT, the desktop program, and FiscoraTA, the same file under a second
// name, which runs as the unattended manifest task.

#include <QApplication>
#include <QLabel>
#include <iostream>
#include <memory>

#include "app/kvoDEdA_d.h"
#include "core/localidade.h"
#include "core/modos_execucao.h"
#include "core/pasta_programa.h"
#include "ui/kvoDEdA_m.h"
#include "ui/parada_sinal.h"
#include "ui/prompt_janela.h"
#include "ui/splash.h"
#include "ui/texto_qt.h"

int main(int argc, char** argv) {
    fiscora::preparaLocalidade();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fiscora | Gerenciador de XML"));
    QApplication::setApplicationDisplayName(QStringLiteral("Fiscora | Gerenciador de XML"));

    // Installed before the database is first reached: its client takes
    // SIGINT and SIGTERM for itself unless someone already handles them.
    fiscora::TfrmDEdA_m* janelaAberta = nullptr;
    fiscora::ParadaPorSinal parada([&janelaAberta] {
        // A box waiting for an answer is dismissed; the start then ends as
        // after any refusal. An open window closes as the user would close it
        // (a folder run stops at its next file first).
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        if (janelaAberta != nullptr) {
            janelaAberta->close();
        } else {
            QApplication::quit();
        }
    });

    auto splash = std::make_unique<fiscora::TFrmSplash>();
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    // The data module is made first and destroyed last, after every window.
    fiscora::TdmDEdA dm(fiscora::linhaDeComando(argc, argv),
                        fiscora::pastaDoPrograma(argc > 0 ? argv[0] : nullptr));
    if (dm.modos.ProcTarefa) {
        // Unattended: nobody is there to read a box.
        std::cerr << "FiscoraT /TAREFA: a tarefa de manifestação ainda não faz parte desta versão; "
                     "nada foi processado.\n";
        return 3;
    }

    fiscora::PromptJanela prompt;
    int resultado = 1;
    {
        fiscora::TfrmDEdA_m janela(dm, prompt);
        if (janela.inicia()) {
            if (!dm.modos.ProcManifesto) {
                splash->hide();
                dm.Usuario = "MARVANE";
            }
            janela.lblUsuario->setText(QStringLiteral("Usuário: ") + fiscora::qtexto(dm.Usuario));
            splash.reset();
            janelaAberta = &janela;
            janela.showMaximized();
            resultado = QApplication::exec();
            janelaAberta = nullptr;
        }
    }
    return resultado;
}
