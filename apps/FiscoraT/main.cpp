// FiscoraT, the desktop program, and FiscoraTA, the same file under a second
// name, which runs as the unattended manifest task. "/TAREFA" runs one
// manifest cycle and ends, with status 0 only when every step did its work.
//
// "--captura FILE [--aba TAB] [--desde dd/mm/yyyy]" writes a picture of the
// window instead of running it (the README's screenshot); with
// QT_QPA_PLATFORM=offscreen it needs no display. Boxes are answered "no"
// and their texts go to stderr.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/modulo_dados.h"
#include "core/localidade.h"
#include "core/modos_execucao.h"
#include "core/pasta_programa.h"
#include "ui/comum/aplicacao_qt.h"
#include "ui/comum/parada_sinal.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/tela_abertura.h"
#include "ui/comum/texto_qt.h"
#include "ui/janela_principal/captura_janela.h"
#include "ui/janela_principal/janela_principal.h"

namespace {

// Takes the capture options out of the arguments, so that the run modes
// never see them. nullopt in `captura` when none was given; false when
// they are malformed.
bool separaCaptura(int argc, char** argv, std::vector<const char*>& resto,
                   std::optional<fiscora::OpcoesCaptura>& captura) {
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool temValor = i + 1 < argc;
        if (arg == "--captura" || arg == "--aba" || arg == "--desde") {
            if (!temValor) return false;
            if (!captura) captura.emplace();
            const QString valor = QString::fromLocal8Bit(argv[++i]);
            if (arg == "--captura") {
                captura->arquivo = valor;
            } else if (arg == "--aba") {
                captura->aba = valor;
            } else {
                captura->desde = QDate::fromString(valor, QStringLiteral("dd/MM/yyyy"));
                if (!captura->desde.isValid()) return false;
            }
        } else {
            resto.push_back(argv[i]);
        }
    }
    return !captura || !captura->arquivo.isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
    fiscora::preparaLocalidade();
    std::vector<const char*> argumentos;
    std::optional<fiscora::OpcoesCaptura> captura;
    if (!separaCaptura(argc, argv, argumentos, captura)) {
        std::cerr << "Uso: FiscoraT --captura ARQUIVO.png [--aba ABA] [--desde dd/mm/aaaa]\n";
        return 2;
    }
    QApplication app(argc, argv);
    fiscora::preparaAplicacao(app, QStringLiteral("Fiscora | Gerenciador de XML"));

    // Installed before the database is first reached: its client takes
    // SIGINT and SIGTERM for itself unless someone already handles them.
    fiscora::JanelaPrincipal* janelaAberta = nullptr;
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

    auto splash = std::make_unique<fiscora::TelaAbertura>();
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    // The data module is made first and destroyed last, after every window.
    fiscora::ModuloDados dm(
        fiscora::linhaDeComando(static_cast<int>(argumentos.size()), argumentos.data()),
        fiscora::pastaDoPrograma(argc > 0 ? argv[0] : nullptr));

    fiscora::PromptJanela prompt;
    // Unattended (/TAREFA) nobody is there to read a box: its text goes to
    // stderr and it is answered "no", as for a capture.
    if (captura || dm.modos.ProcTarefa) {
        prompt.defineExecutor([](QDialog& d) {
            if (auto* box = qobject_cast<QMessageBox*>(&d)) {
                std::cerr << box->windowTitle().toStdString() << ": " << box->text().toStdString()
                          << '\n';
                return static_cast<int>(QMessageBox::No);
            }
            return static_cast<int>(QDialog::Rejected);
        });
    }
    int resultado = 1;
    {
        fiscora::JanelaPrincipal janela(dm, prompt);
        const bool iniciou = janela.inicia();
        if (iniciou && captura) {
            splash.reset();
            dm.Usuario = "MARVANE";
            janela.lblUsuario->setText(QStringLiteral("Usuário: ") + fiscora::qtexto(dm.Usuario));
            janela.resize(captura->tamanho);
            janela.show();
            QApplication::processEvents();
            QString erro;
            if (!fiscora::capturaJanela(janela, *captura, erro)) {
                std::cerr << "FiscoraT --captura: " << erro.toStdString() << '\n';
                return 1;
            }
            return 0;
        }
        if (iniciou) {
            if (!dm.modos.ProcManifesto) splash->hide();
            dm.defineUsuarioDaPartida();
            janela.lblUsuario->setText(QStringLiteral("Usuário: ") + fiscora::qtexto(dm.Usuario));
            splash.reset();
            janelaAberta = &janela;
            janela.showMaximized();
            resultado = QApplication::exec();
            if (dm.modos.ProcTarefa) resultado = janela.codigoTarefa();
            janelaAberta = nullptr;
        }
    }
    return resultado;
}
