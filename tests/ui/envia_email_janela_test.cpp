// "Enviar por Email" of the NF-e page against the tests' SMTP server: the
// selected note is exported into the mail folder, the recipients window
// keeps its address book and the message reaches the mailbox ticked there;
// a cancelled recipients window sends nothing and leaves the book alone.
// The recipients window itself: the book's entries, no second entry for the
// same address in other letters, Delete drops the selected one.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <fstream>

#include "core/chave_segredo.h"
#include "core/codificador_segredo.h"
#include "core/segredo_no_ini.h"
#include "janela_teste.h"
#include "mail/lista_enderecos.h"
#include "mail/servidores_correio_teste.h"
#include "support/pasta_temporaria.h"
#include "support/prompt_gravado.h"
#include "ui/dialogos/janela_destinatarios_email.h"
#include "ui/dialogos/janela_escolha_exportacao.h"
#include "ui/faixa/faixa.h"
#include "ui/grade/grade.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;

TEST(DestinatariosEmail, TheBookIsListedTheSameAddressIsNotAddedTwiceAndDeleteDropsAnEntry) {
    teste::PastaTemporaria pasta;
    // The book file's name is used here exactly as the mail code looks for it.
    const fs::path livro = pasta / "kvoDEdA.mls";
    gravaEnderecos(livro, {"a@x.com.br", "b@x.com.br"});
    teste::PromptGravado prompt;
    // The suffix passed in is appended to the window's fixed title, as the next check shows.
    JanelaDestinatariosEmail janela(livro, QStringLiteral(" - NF-e"), prompt);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Fiscora - Enviar email - NF-e"));
    QListWidget& lista = janela.cxCheckListBox1();
    ASSERT_EQ(lista.count(), 2);

    for (const char* endereco : {"A@X.COM.BR", "c@x.com.br", "  "}) {
        janela.edtMailAdd().setText(QString::fromUtf8(endereco));
        janela.adicionaEmail();
        EXPECT_TRUE(janela.edtMailAdd().text().isEmpty());
    }
    ASSERT_EQ(lista.count(), 3);
    EXPECT_EQ(lista.item(2)->text(), QStringLiteral("c@x.com.br"));

    lista.setCurrentRow(0);
    // Delete is sent as a real key event on the list, so the window's own key handling drops the
    // current row, the first entry.
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&lista, &tecla);
    ASSERT_EQ(lista.count(), 2);
    for (int i = 0; i < 2; ++i) lista.item(i)->setCheckState(Qt::Checked);
    // btnSelDir accepts the window. The ticked addresses come back comma-joined, and the book is
    // rewritten with the entries left in the list.
    janela.findChild<QPushButton*>(QStringLiteral("btnSelDir"))->click();

    EXPECT_EQ(janela.result(), QDialog::Accepted);
    EXPECT_EQ(janela.listaEnderecos(), "b@x.com.br,c@x.com.br");
    EXPECT_EQ(carregaEnderecos(livro), (std::vector<std::string>{"b@x.com.br", "c@x.com.br"}));
}

// SMTP over STARTTLS with login, as the parameters program writes it.
std::string secaoSaidas(const std::string& usuario) {
    const auto& s = teste::servidoresCorreio();
    return "[Saidas]\nSMTPHost=127.0.0.1\nSMTPPort=" + std::to_string(s.smtp) +
           "\nSMTPUser=" + usuario +
           "\nSMTPPassword=" + segredoParaIni(codifica(s.senhaDe(usuario), kChavePadrao)) +
           "\nTLS=1\nAuth=1\nEmailCAFile=" + s.arquivoCA + "\n";
}

class EnviaEmailJanela : public ::testing::Test {
protected:
    // Each test gets new sender and recipient users on the shared test mail server, so mailbox
    // counts are not mixed with other tests. remetente is declared before amb, so it is
    // initialised first and can be used to build amb's settings section.
    EnviaEmailJanela()
        : remetente(teste::servidoresCorreio().novoUsuario()),
          destino(teste::servidoresCorreio().novoUsuario()),
          amb("", true, "", secaoSaidas(remetente)) {
        amb.abre();
        nota = amb.nfe(951, true);
        amb.arquiva({{"n951.xml", nota.xml}});
        // Answers "No" to the packing question the send command asks.
        amb.resposta = QMessageBox::No;  // not packed
    }

    // The note focused on the entry grid, then the command.
    void envia() {
        // A single archived note is expected, and it must be focused before the command for it to
        // be exported and mailed.
        Grade& g = amb.entradasPesquisadas();
        ASSERT_EQ(g.modelo().rowCount(), 1);
        g.focaLinha(0);
        amb.janela->comando(QStringLiteral("btnExportaNFeEnviar por Email"))->trigger();
    }

    // The address book lives in the installation folder under this name.
    fs::path livro() { return amb.pasta / "kvoDEdA.mls"; }

    std::string remetente;
    std::string destino;
    teste::InstalacaoJanela amb;
    gerador::DocumentoGerado nota;
};

TEST_F(EnviaEmailJanela, TheTickedAddressGetsTheNotesXmlAndTheBookKeepsIt) {
    const std::string endereco = destino + "@local.teste";
    amb.aoDialogo = [&](QDialog& d) {
        if (auto* lm = qobject_cast<JanelaDestinatariosEmail*>(&d)) {
            lm->edtMailAdd().setText(QString::fromStdString(endereco));
            lm->adicionaEmail();
            // The book starts empty, so the address just added is item 0.
            lm->cxCheckListBox1().item(0)->setCheckState(Qt::Checked);
            d.findChild<QPushButton*>(QStringLiteral("btnSelDir"))->click();
        } else if (qobject_cast<JanelaEscolhaExportacao*>(&d) != nullptr) {
            d.findChild<QPushButton*>(QStringLiteral("btnConfirmar"))->click();
        }
        // The button clicks set the dialog's result, and that result is passed back as the
        // dialog's outcome.
        return d.result();
    };
    envia();

    ASSERT_FALSE(amb.caixas.empty());
    EXPECT_EQ(amb.caixas.back().texto, QStringLiteral("Email enviado com sucesso !"));
    const auto& s = teste::servidoresCorreio();
    // Exactly one message reaches the ticked recipient's mailbox.
    ASSERT_EQ(s.quantas(destino), 1);
    const std::string mensagem = s.mensagens(destino).front();
    // The subject goes out as RFC 2047 words: its ASCII start reads as it is.
    EXPECT_NE(mensagem.find("Subject: Nota Fiscal "), std::string::npos);
    EXPECT_NE(mensagem.find(".xml"), std::string::npos);
    // The address added during a confirmed send is kept in the book.
    EXPECT_EQ(carregaEnderecos(livro()), (std::vector<std::string>{endereco}));
    // The temporary mail folder is gone once the send has finished.
    EXPECT_FALSE(fs::exists(amb.pasta / "tmp" / "email"));
}

TEST_F(EnviaEmailJanela, ACancelledRecipientsWindowSendsNothingAndLeavesTheBookAsItWas) {
    gravaEnderecos(livro(), {"antigo@local.teste"});
    amb.aoDialogo = [&](QDialog& d) {
        if (auto* lm = qobject_cast<JanelaDestinatariosEmail*>(&d)) {
            lm->edtMailAdd().setText(QString::fromStdString(destino + "@local.teste"));
            lm->adicionaEmail();
            // The existing entry is item 0, so the newly added address is item 1.
            lm->cxCheckListBox1().item(1)->setCheckState(Qt::Checked);
            d.findChild<QPushButton*>(QStringLiteral("btnCancelDir"))->click();
        } else if (qobject_cast<JanelaEscolhaExportacao*>(&d) != nullptr) {
            d.findChild<QPushButton*>(QStringLiteral("btnConfirmar"))->click();
        }
        return d.result();
    };
    envia();

    ASSERT_FALSE(amb.caixas.empty());
    EXPECT_EQ(amb.caixas.back().texto,
              QStringLiteral("Nenhum contato foi selecionado, email não enviado!"));
    // Cancelling the recipients window sends nothing. The address added in the window is not
    // saved, so the book keeps only its earlier entry.
    EXPECT_EQ(teste::servidoresCorreio().quantas(destino), 0);
    EXPECT_EQ(carregaEnderecos(livro()), (std::vector<std::string>{"antigo@local.teste"}));
    EXPECT_FALSE(fs::exists(amb.pasta / "tmp" / "email"));
}

}  // namespace
}  // namespace fiscora
