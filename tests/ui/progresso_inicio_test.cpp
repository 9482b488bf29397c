// The schema upgrade that connecting runs at start shows in the progress
// window, in the desktop and in the parameters program: what a person sees
// while a new database is built, instead of lines on a console.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <memory>
#include <vector>

#include "app/modulo_dados.h"
#include "app/verifica_inicio.h"
#include "janela_teste.h"
#include "support/prompt_gravado.h"
#include "ui/comum/janela_progresso.h"

namespace fiscora {
namespace {

// Every progress window that appears anywhere in the program, as it looked
// when it appeared.
class ProgressoVisto final : public QObject {
public:
    struct Vista {
        QString titulo;
        QString mensagem;
        bool barra = false;
    };
    std::vector<Vista> vistas;

    ProgressoVisto() { QApplication::instance()->installEventFilter(this); }
    ~ProgressoVisto() override { QApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Show) {
            if (auto* janela = qobject_cast<JanelaProgresso*>(objeto)) {
                vistas.push_back({janela->titulo(), janela->mensagem(), janela->barraVisivel()});
            }
        }
        return false;
    }
};

bool algumProgressoVisivel() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<JanelaProgresso*>(w) != nullptr && w->isVisible()) return true;
    }
    return false;
}

// The first window to appear is the upgrade's (later ones belong to the
// work that follows the start, such as the first search).
void esperaAtualizacaoNaJanela(const ProgressoVisto& visto) {
    ASSERT_FALSE(visto.vistas.empty());
    EXPECT_EQ(visto.vistas[0].titulo, QStringLiteral("Aguarde..."));
    EXPECT_EQ(visto.vistas[0].mensagem,
              QStringLiteral("Atualizando estrutura do banco de dados..."));
    EXPECT_FALSE(visto.vistas[0].barra);
    // Closed and freed at the end of the upgrade (and nothing after it left open).
    EXPECT_FALSE(algumProgressoVisivel());
}

TEST(ProgressoInicio, TheDesktopShowsTheSchemaUpgradeInTheProgressWindow) {
    teste::InstalacaoJanela inst;  // a new database: the start upgrades it
    ProgressoVisto visto;
    inst.abre();
    esperaAtualizacaoNaJanela(visto);
    EXPECT_GT(inst.dm->config.Opcoes.VERSTRUT, 0);
    inst.fecha();
}

TEST(ProgressoInicio, TheParametersProgramShowsTheSchemaUpgradeInTheProgressWindow) {
    teste::InstalacaoJanela inst;
    // As FiscoraP starts: its progress window, then the start-up check.
    ModuloDados dm("/opt/fiscora/FiscoraP", inst.pasta.caminho());
    progressoEmJanela(dm);
    teste::PromptGravado prompt;
    ProgressoVisto visto;
    ASSERT_TRUE(verificaInicio(dm, prompt, nullptr)) << ::testing::PrintToString(prompt.erros);
    esperaAtualizacaoNaJanela(visto);
    EXPECT_TRUE(prompt.erros.empty()) << ::testing::PrintToString(prompt.erros);
}

}  // namespace
}  // namespace fiscora
