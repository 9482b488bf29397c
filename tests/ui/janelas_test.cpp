// The window implementations of the operations' interfaces: message boxes
// answered through the dialog seam, the progress window's display rules, the
// coloured journal and the scrolling message line.

#include <gtest/gtest.h>

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextEdit>

#include "ui/comum/janela_progresso.h"
#include "ui/comum/journal_janela.h"
#include "ui/comum/prompt_janela.h"
#include "ui/janela_principal/barra_rolante.h"

namespace fiscora {
namespace {

// Holds what one intercepted message box showed, so each prompt call can be checked after the
// fact.
struct Caixa {
    QString titulo;
    QString texto;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QMessageBox::StandardButtons botoes;
};

// The executor stands in for exec(): no box appears on screen, and the current value of resposta
// is returned as the pressed button. Calls run in order, so vistas[i] is the i-th prompt.
TEST(PromptJanela, BoxesAreAnsweredThroughTheSeam) {
    PromptJanela prompt;
    std::vector<Caixa> vistas;
    QMessageBox::StandardButton resposta = QMessageBox::Yes;
    prompt.defineExecutor([&](QDialog& d) {
        // Only message boxes are expected here. A reference dynamic_cast throws std::bad_cast on
        // any other dialog, which fails the test.
        auto& box = dynamic_cast<QMessageBox&>(d);
        vistas.push_back({box.windowTitle(), box.text(), box.icon(), box.standardButtons()});
        return static_cast<int>(resposta);
    });

    prompt.erro("Erro na conexão com o banco de dados.\r\nfalhou");
    EXPECT_TRUE(prompt.confirma("Deseja?", false));
    resposta = QMessageBox::No;
    EXPECT_FALSE(prompt.pergunta("Deseja realmente eliminar todos log's ?"));
    resposta = QMessageBox::Cancel;
    EXPECT_EQ(prompt.escolhe("Três?", Prompt::Resposta::Sim), Prompt::Resposta::Cancelar);
    prompt.informacao("Pronto", "Fiscora - Sobre");

    ASSERT_EQ(vistas.size(), 5U);
    EXPECT_EQ(vistas[0].titulo, "Erro");
    EXPECT_EQ(vistas[0].icone, QMessageBox::Critical);
    EXPECT_EQ(vistas[0].texto,
              QString::fromUtf8("Erro na conexão com o banco de dados.\r\nfalhou"));
    EXPECT_EQ(vistas[1].botoes, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(vistas[2].titulo, QString::fromUtf8("Confirmação"));
    EXPECT_EQ(vistas[2].icone, QMessageBox::Question);
    EXPECT_EQ(vistas[3].botoes, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(vistas[4].icone, QMessageBox::Information);
    EXPECT_EQ(vistas[4].titulo, "Fiscora - Sobre");
}

// pedeTexto pre-fills the default "abc" and returns whatever text the dialog holds when accepted,
// here "abc-2". A rejected dialog returns std::nullopt.
TEST(PromptJanela, TextInputIsAnsweredOrCancelled) {
    PromptJanela prompt;
    prompt.defineExecutor([](QDialog& d) {
        auto& entrada = dynamic_cast<QInputDialog&>(d);
        EXPECT_EQ(entrada.labelText(), "Senha do certificado");
        entrada.setTextValue(entrada.textValue() + "-2");
        return static_cast<int>(QDialog::Accepted);
    });
    EXPECT_EQ(prompt.pedeTexto("Certificado", "Senha do certificado", "abc"), "abc-2");
    prompt.defineExecutor([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    EXPECT_EQ(prompt.pedeTexto("Certificado", "Senha do certificado", "abc"), std::nullopt);
}

// The window keeps a reference to isShown, so changing the flag later changes its behaviour. While
// it is false, only a forced exibe shows the window, titled "Aguarde..." with the text as its
// message, and oculta leaves it open.
TEST(ProgressoJanela, AppearsOnlyWhileAPersonWorksUnlessForced) {
    bool isShown = false;
    JanelaProgresso janela(isShown);
    janela.exibe(10, "Exportando...");
    EXPECT_FALSE(janela.isVisible());
    janela.exibe(0, "Atualizando estrutura...", true);
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(janela.titulo(), "Aguarde...");
    EXPECT_EQ(janela.mensagem(), "Atualizando estrutura...");
    janela.oculta();  // only a person's window hides by itself
    EXPECT_TRUE(janela.isVisible());

    // With the flag set and a total of 3, the text becomes the title, the message is empty and the
    // bar is shown. Two avanca calls give 2. oculta hides the window and resets progress, so a
    // later avanca stays at 0.
    isShown = true;
    janela.exibe(3, "Exportando...");
    EXPECT_EQ(janela.titulo(), "Exportando...");
    EXPECT_EQ(janela.mensagem(), "");
    EXPECT_TRUE(janela.barraVisivel());
    janela.avanca();
    janela.avanca();
    EXPECT_EQ(janela.estado().Progress, 2);
    janela.oculta();
    EXPECT_FALSE(janela.isVisible());
    janela.avanca();
    EXPECT_EQ(janela.estado().Progress, 0);

    // A total of 1 gets no bar, and avanca does not count.
    janela.exibe(1, "Carregando registros...");
    EXPECT_FALSE(janela.barraVisivel());
    janela.avanca();
    EXPECT_EQ(janela.estado().Progress, 0);
}

// Each adiciona makes one block. A trailing "\r\n" is dropped, so the text still makes four
// blocks. Green is (0,128,0); the interruption line is red and bold; limpa empties the box,
// leaving one block after the next line.
TEST(JournalJanela, EachLineKeepsItsColourAndWeight) {
    QTextEdit caixa;
    JournalJanela journal(caixa);
    journal.adiciona(" ");
    journal.adiciona("Processo iniciado...\r\n");
    journal.adiciona("PROCESSADO   - NF-e        : [ a.xml ]", CorJornal::Verde);
    journal.adiciona("Processamento de pasta INTERROMPIDO pelo usuário!", CorJornal::Vermelho,
                     true);
    QTextDocument* doc = caixa.document();
    ASSERT_EQ(doc->blockCount(), 4);
    EXPECT_EQ(doc->findBlockByNumber(1).text(), "Processo iniciado...");
    const auto formato = [&](int bloco) {
        return doc->findBlockByNumber(bloco).begin().fragment().charFormat();
    };
    EXPECT_EQ(formato(2).foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(formato(3).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(formato(3).fontWeight(), QFont::Bold);
    EXPECT_NE(formato(2).fontWeight(), QFont::Bold);
    journal.limpa();
    journal.adiciona("x");
    EXPECT_EQ(doc->blockCount(), 1);
}

// The "3" argument fills the count at the start of the scrolling text. Removing the only message
// empties the line and stops the scrolling.
TEST(BarraRolante, ScrollsWhileThereIsSomethingToShow) {
    BarraRolante barra;
    CatalogoMensagens catalogo;
    registraMensagensDoSistema(catalogo);
    catalogo.defineBarra(&barra);
    catalogo.exibeMensagem(kMsgSemManifestacao, {"3"}, true);
    EXPECT_TRUE(
        barra.texto().startsWith(QString::fromUtf8("3 nota(s) de entrada SEM MANIFESTAÇÃO")));
    EXPECT_TRUE(barra.rolando());
    catalogo.removeMensagem(kMsgSemManifestacao);
    EXPECT_EQ(barra.texto(), "");
    EXPECT_FALSE(barra.rolando());
}

}  // namespace
}  // namespace fiscora
