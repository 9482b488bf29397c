// "Recuperar XML por consulta" against our stand-in portal: the warning, the
// window working through a key list (a wrong captcha, a note rebuilt, a key
// the portal does not know), and the hand-off that files what was
// downloaded with the folder run.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/recuperacao_xml.h"
#include "db/conexao.h"
#include "fiscal/chave_acesso.h"
#include "janela_teste.h"
#include "support/servidores/pki_teste.h"
#include "support/servidores/servidor_portal_teste.h"
#include "ui/dialogos/janela_recuperacao_xml.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;
using teste::ServidorPortalTeste;

// A full-consultation page of layout 3.10, written for the reader's tests,
// and the key it shows.
constexpr const char* kChavePagina = "35200212345678000195550010000012341123456781";

// The folder run files only the own companies' notes: here the recipient
// is the installation's company.
std::string paginaDeTeste() {
    const fs::path arquivo = fs::path(__FILE__).parent_path().parent_path() / "fiscal" / "dados" /
                             "portal" / "nfe310_completa.txt";
    std::ifstream in(arquivo, std::ios::binary);
    std::string texto{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string destinatario = "98.765.432/0001-98";
    for (auto pos = texto.find(destinatario); pos != std::string::npos;
         pos = texto.find(destinatario, pos)) {
        texto.replace(pos, destinatario.size(), "11.222.333/0001-81");
    }
    return texto;
}

std::string secaoPortal(const ServidorPortalTeste& portal) {
    return "[WebServices]\nCAFile=" + teste::pkiTeste().caPem.string() +
           "\nPortalNFe=" + portal.endereco() + "\n";
}

std::string chaveDesconhecida() {
    const std::string semDigito = "3520011420016600018755001000000099100000099";
    return semDigito + *digitoVerificadorChave(semDigito);
}

QString linha(JanelaRecuperacaoXml& janela, int i) {
    return janela.mChaves().toPlainText().split(QLatin1Char('\n')).value(i);
}

TEST(RecuperacaoXmlJanela, WorksThroughTheKeysAndTheDownloadedNoteIsFiledByTheFolderRun) {
    ServidorPortalTeste portal;
    const std::string chave = kChavePagina;
    const std::string pagina = paginaDeTeste();
    ASSERT_NE(pagina.find(chave), std::string::npos) << "the page fixture changed";
    portal.nota(chave, pagina);

    teste::InstalacaoJanela instalacao("", true, "", secaoPortal(portal));
    instalacao.abre();
    instalacao.resposta = QMessageBox::No;  // "Processar" when asked what to do
    bool janelaVista = false;
    instalacao.aoDialogo = [&](QDialog& d) {
        auto* janela = qobject_cast<JanelaRecuperacaoXml*>(&d);
        if (janela == nullptr) {
            return static_cast<int>(qobject_cast<JanelaOpcoesProcessamento*>(&d) != nullptr
                                        ? QDialog::Accepted
                                        : QDialog::Rejected);
        }
        janelaVista = true;
        QApplication::processEvents();  // the query page loads once the window is up
        EXPECT_FALSE(janela->imgCaptcha().pixmap().isNull());
        EXPECT_TRUE(janela->btnIniciar().isEnabled());
        janela->mChaves().setPlainText(QStringLiteral("123\n") + QString::fromStdString(chave) +
                                       QStringLiteral("\n") +
                                       QString::fromStdString(chaveDesconhecida()));

        // No captcha typed: asked for, nothing sent.
        janela->btnIniciar().click();
        EXPECT_EQ(instalacao.caixas.back().texto, QStringLiteral("Digite o valor da imagem."));
        EXPECT_EQ(linha(*janela, 0), QStringLiteral("123 - [Chave inválida]"));
        EXPECT_EQ(janela->edtChave().text().toStdString(), chave);
        EXPECT_EQ(portal.consultasRecebidas(), 0);

        // A wrong captcha: the portal's error page, the key stays current.
        janela->edtCaptcha().setText(QStringLiteral("ERRADO"));
        janela->btnIniciar().click();
        EXPECT_TRUE(instalacao.caixas.back().texto.startsWith(
            QStringLiteral("Erro carregando URL: O código digitado é inválido! ")));
        EXPECT_EQ(linha(*janela, 1).toStdString(), chave);
        EXPECT_TRUE(janela->edtCaptcha().text().isEmpty());

        // The right one: the note rebuilt, the line marked, the next key up.
        janela->edtCaptcha().setText(QString::fromStdString(portal.captchaAtual()));
        QTest::keyClick(&janela->edtCaptcha(), Qt::Key_Return);
        EXPECT_EQ(linha(*janela, 1).toStdString(), chave + std::string(kMarcaArquivoBaixado));
        EXPECT_EQ(janela->edtChave().text().toStdString(), chaveDesconhecida());

        // A key the portal does not know.
        janela->edtCaptcha().setText(QString::fromStdString(portal.captchaAtual()));
        janela->btnIniciar().click();
        EXPECT_EQ(instalacao.caixas.back().texto.toStdString(), kNFeInexistentePortal);
        EXPECT_EQ(linha(*janela, 2).toStdString(),
                  chaveDesconhecida() + std::string(kMarcaNaoEncontrada));
        EXPECT_TRUE(janela->edtChave().text().isEmpty());
        EXPECT_FALSE(janela->mChaves().isEnabled());
        janela->btnLimpar().click();
        EXPECT_TRUE(janela->mChaves().toPlainText().isEmpty());
        EXPECT_TRUE(janela->mChaves().isEnabled());
        return static_cast<int>(QDialog::Rejected);
    };

    instalacao.janela->comando(QStringLiteral("btnRecuperaXML"))->trigger();
    ASSERT_TRUE(janelaVista);
    ASSERT_FALSE(instalacao.caixas.empty());
    EXPECT_TRUE(instalacao.caixas.front().texto.startsWith(QStringLiteral("** ATENÇÃO **")));
    EXPECT_TRUE(std::any_of(
        instalacao.caixas.begin(), instalacao.caixas.end(), [](const teste::CaixaVista& c) {
            return c.texto.startsWith(QStringLiteral("Fiscora encontrou 1 XML(s)"));
        }));

    // "Processar": the folder run filed the rebuilt note, the field is back.
    EXPECT_EQ(instalacao.conexao().inteiro("SELECT count(*) FROM snfetne WHERE nr_chave = :c",
                                           {{"c", chave}}),
              1)
        << instalacao.janela->paginaProcessamento()->mSaida().toPlainText().toStdString();
    EXPECT_EQ(instalacao.janela->paginaProcessamento()->edtDirProc().currentText(),
              QStringLiteral("<todos>"));
}

TEST(RecuperacaoXmlJanela, AMissingTemporaryFolderIsSaidAndAPortalThatChangedIsToo) {
    ServidorPortalTeste portal;
    portal.semCaptcha(true);
    teste::PastaTemporaria pasta;
    Configuracao config;
    config.Processamento.DirTemp = (pasta.caminho() / "nao-existe").string();
    config.WebServices.PortalNFe = portal.endereco();
    config.WebServices.CAFile = teste::pkiTeste().caPem.string();
    PromptJanela prompt;
    std::vector<QString> caixas;
    prompt.defineExecutor([&](QDialog& d) {
        if (auto* box = qobject_cast<QMessageBox*>(&d)) caixas.push_back(box->text());
        return static_cast<int>(QMessageBox::Ok);
    });
    JanelaRecuperacaoXml janela(config, prompt);
    QApplication::processEvents();
    ASSERT_EQ(caixas.size(), 2u);
    EXPECT_EQ(caixas[0].toStdString(), "O diretório " + config.Processamento.DirTemp +
                                           " não foi encontrado. Por favor, verifique se ele esta "
                                           "parametrizado corretamente");
    EXPECT_TRUE(caixas[1].contains(QStringLiteral("O portal pode ter mudado")));
    EXPECT_FALSE(janela.btnIniciar().isEnabled());
}

}  // namespace
}  // namespace fiscora
