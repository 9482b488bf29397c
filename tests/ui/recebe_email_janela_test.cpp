// "Receber e-mail " on the processing page against the tests' Dovecot: the
// mailbox chosen in "E-mail" is read from the number in "Iniciar", its notes
// are filed, and "ENTRADAS" shows the journal, the last message's
// attachments and the counter back at rest.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include "core/chave_segredo.h"
#include "core/codificador_segredo.h"
#include "core/segredo_no_ini.h"
#include "janela_teste.h"
#include "mail/mensagem_teste.h"
#include "mail/servidores_correio_teste.h"
#include "ui/paginas/pagina_processamento.h"

namespace fiscora {
namespace {

// Two mailboxes over IMAP with implicit TLS; DelMsg on.
std::string secaoEntradas(const std::string& primeira, const std::string& segunda) {
    // `s` is the shared mail-server fixture: its `imaps` port, each user's password and its
    // `arquivoCA` all go into the settings text built here.
    const auto& s = teste::servidoresCorreio();
    std::string texto = "[Entradas]\n";
    // `i` numbers the keys per mailbox, so the first user's lines end in 0 (`POP3Host0`,
    // `POP3User0`) and the second's in 1.
    int i = 0;
    for (const std::string& usuario : {primeira, segunda}) {
        const std::string n = std::to_string(i++);
        // The password goes in encoded with `kChavePadrao` through `segredoParaIni`. The port is
        // the server's `imaps` one, matching `IMAP` = 1 and `SSL` = 1.
        texto += "POP3Host" + n + "=127.0.0.1\nPOP3Port" + n + "=" + std::to_string(s.imaps) +
                 "\nPOP3User" + n + "=" + usuario + "\nPOP3Password" + n + "=" +
                 segredoParaIni(codifica(s.senhaDe(usuario), kChavePadrao)) + "\nIMAP" + n +
                 "=1\nSSL" + n + "=1\nDelMsg" + n + "=1\n";
    }
    return texto + "[Saidas]\nEmailCAFile=" + s.arquivoCA + "\n";
}

class RecebeEmailJanela : public ::testing::Test {
protected:
    // Members are initialised in declaration order. `primeira` and `segunda` are declared before
    // `amb`, so both users already exist when `secaoEntradas` builds `amb`'s settings; declaring
    // `amb` first would hand it empty names.
    RecebeEmailJanela()
        : primeira(teste::servidoresCorreio().novoUsuario()),
          segunda(teste::servidoresCorreio().novoUsuario()),
          amb("", true, "", secaoEntradas(primeira, segunda)) {
        // Opening the installation here means each test starts with the processing page already
        // built.
        amb.abre();
    }

    PaginaProcessamento& pagina() { return *amb.janela->paginaProcessamento(); }

    // Counts filed notes with this number that carry an `sq_msg`, i.e. those filed from a mail
    // message rather than some other way.
    std::int64_t notasDeEmail(std::uint32_t numero) {
        return amb.conexao().inteiro(
            "SELECT COUNT(*) FROM snfetne WHERE nr_nota = :n AND sq_msg IS NOT NULL",
            {{"n", static_cast<std::int64_t>(numero)}});
    }

    std::string primeira;
    std::string segunda;
    teste::InstalacaoJanela amb;
};

TEST_F(RecebeEmailJanela, OnlyTheChosenMailboxIsReadAndEntradasShowsWhatItDid) {
    const auto& s = teste::servidoresCorreio();
    s.entrega(primeira, teste::mensagem("Sem XML", {}));
    s.entrega(primeira,
              teste::mensagem("NF-e 701", {teste::anexo("n701.xml", amb.nfe(701, true).xml)}));
    s.entrega(segunda,
              teste::mensagem("NF-e 702", {teste::anexo("n702.xml", amb.nfe(702, true).xml)}));
    ASSERT_EQ(pagina().edtEmailProc().count(), 3);  // both users and "<todos>"
    EXPECT_EQ(pagina().edtEmailProc().currentText(), QStringLiteral("<todos>"));

    pagina().edtEmailProc().setCurrentText(QString::fromStdString(primeira));
    pagina().btnRecebeEmail().trigger();

    EXPECT_EQ(notasDeEmail(701), 1);
    EXPECT_EQ(notasDeEmail(702), 0);
    // DelMsg: the message that delivered a note left the server, the other stayed.
    EXPECT_EQ(s.quantas(primeira), 1);
    EXPECT_EQ(s.quantas(segunda), 1);
    const QString journal = pagina().mEntrada().toPlainText();
    EXPECT_TRUE(journal.contains(QStringLiteral("PROCESSADO    - n701.xml")))
        << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("E-mail não possui documento XML fiscal.")));
    EXPECT_TRUE(journal.contains(QStringLiteral("Verificação de e-mails com XML concluída !")));
    EXPECT_TRUE(pagina().mAnexos().toPlainText().contains(QStringLiteral("Anexo : n701.xml")));
    // After the run the counter reads "0/0", Stop is disabled and Receive is enabled again: the
    // page is back at rest.
    EXPECT_EQ(pagina().lblEmailsEnt().text(), QStringLiteral("0/0"));
    EXPECT_FALSE(pagina().btnStopEmail().isEnabled());
    EXPECT_TRUE(pagina().btnRecebeEmail().isEnabled());
    EXPECT_FALSE(pagina().emExecucao());
}

TEST_F(RecebeEmailJanela, IniciarSkipsTheMessagesBeforeItsNumber) {
    const auto& s = teste::servidoresCorreio();
    // Both messages go to `segunda` in this order, so 711 is message 1 and 712 is message 2.
    for (const std::uint32_t numero : {711U, 712U}) {
        s.entrega(segunda,
                  teste::mensagem("NF-e", {teste::anexo("n.xml", amb.nfe(numero, true).xml)}));
    }
    pagina().edtEmailProc().setCurrentText(QString::fromStdString(segunda));
    // `Iniciar` = 2 starts at message 2. So 711 is neither filed nor deleted, 712 is filed and
    // deleted, and `segunda` keeps 1 message.
    pagina().edtMsgIniciar().setText(QStringLiteral("2"));
    pagina().btnRecebeEmail().trigger();

    EXPECT_EQ(notasDeEmail(711), 0);
    EXPECT_EQ(notasDeEmail(712), 1);
    EXPECT_EQ(s.quantas(segunda), 1);
}

}  // namespace
}  // namespace fiscora
