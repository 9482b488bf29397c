// FiscoraP, the parameters program: the start-up in the parameters mode
// (which carries on without a database), then the settings editor. The
// desktop program waits for it and reads the settings again afterwards.

#include <QApplication>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/modulo_dados.h"
#include "app/verifica_inicio.h"
#include "core/localidade.h"
#include "core/modos_execucao.h"
#include "core/pasta_programa.h"
#include "ui/comum/aplicacao_qt.h"
#include "ui/comum/janela_progresso.h"
#include "ui/comum/parada_sinal.h"
#include "ui/comum/prompt_janela.h"
#include "ui/configuracao/janela_parametros.h"
#include "ui/configuracao/parametros_leitura.h"

namespace {

// The other programs stop at a stored secret that does not decode and send
// the person here to correct it, so this program opens such a file anyway,
// with those secrets blank. Empty when the file reads normally (or fails
// for another reason, which the start-up check then reports).
std::vector<std::string> segredosIlegiveis(fiscora::ModuloDados& dm) {
    std::vector<std::string> ilegiveis;
    try {
        fiscora::Configuracao lida =
            fiscora::leConfiguracaoParaEdicao(dm.arquivoConfig(), dm.modos, ilegiveis);
        if (!ilegiveis.empty()) dm.config = std::move(lida);
    } catch (const std::exception&) {
        ilegiveis.clear();
    }
    return ilegiveis;
}

}  // namespace

int main(int argc, char** argv) {
    fiscora::preparaLocalidade();
    QApplication app(argc, argv);
    fiscora::preparaAplicacao(app, QStringLiteral("Fiscora - Parâmetros"));

    // Installed before the database is first reached: its client takes
    // SIGINT and SIGTERM for itself unless someone already handles them.
    fiscora::JanelaParametros* janelaAberta = nullptr;
    bool parar = false;
    fiscora::ParadaPorSinal parada([&janelaAberta, &parar] {
        parar = true;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != janelaAberta) {
            modal->close();
        }
        if (janelaAberta != nullptr) janelaAberta->encerra();
    });

    fiscora::PromptJanela prompt;
    // The data module is made first and destroyed last, after the window.
    fiscora::ModuloDados dm(fiscora::linhaDeComando(argc, argv),
                            fiscora::pastaDoPrograma(argc > 0 ? argv[0] : nullptr));
    fiscora::progressoEmJanela(dm);
    const std::vector<std::string> ilegiveis = segredosIlegiveis(dm);
    if (ilegiveis.empty()) {
        if (!fiscora::verificaInicio(dm, prompt, nullptr)) return 1;
    } else {
        std::string lista;
        for (const auto& chave : ilegiveis) lista += "\n" + chave;
        prompt.erro(
            "Os valores codificados destas chaves não conferem com a chave desta "
            "instalação e aparecem em branco; informe-os de novo e grave:" +
            lista);
    }
    if (parar) return 1;
    dm.defineUsuarioDaPartida();

    fiscora::JanelaParametros janela(dm, prompt);
    // A stop that came while the window, being built, showed a message
    // closed that message only: the window must not open after it.
    if (parar) return 1;
    prompt.definePai(&janela);
    janelaAberta = &janela;
    janela.exec();
    janelaAberta = nullptr;
    // Saved or cancelled, the run did what the person asked.
    return 0;
}
