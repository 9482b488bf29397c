// The registry lookup window against our stand-in for the Receita Federal's
// pages: a CNPJ looked up as the user does it (the captcha fetched on show,
// typed, Enter) fills the data step; an empty captcha is asked for; a
// failure is told and a new captcha fetched. From the entities grid, an
// entity with eleven digits opens the CPF page, and the lookup goes through.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "janela_teste.h"
#include "support/servidores/servidor_cadastro_teste.h"
#include "support/prompt_gravado.h"
#include "ui/dialogos/janela_consulta_cadastro.h"
#include "ui/grade/grade.h"

namespace fiscora {
namespace {

using teste::empresa;
using teste::pessoa;
using teste::ServidorCadastroTeste;
using Janela = JanelaConsultaCadastro;

// kCnpj and kCpf are registered on the server by the fixture; kNascimento is the birth date that
// must go with kCpf for its lookup to succeed.
constexpr const char* kCnpj = "11222333000181";
constexpr const char* kCpf = "52998224725";
constexpr const char* kNascimento = "07/09/1981";

// Each test gets a fresh server knowing kCnpj and kCpf, a Configuracao whose WebServices point at
// it, and a prompt whose erros collects the error messages the window reports.
class ConsultaCnpjCpfJanela : public ::testing::Test {
protected:
    ConsultaCnpjCpfJanela() {
        servidor.cnpj(kCnpj, empresa());
        servidor.cpf(kCpf, kNascimento, pessoa());
        config.WebServices = servidor.enderecos();
    }

    // Shown as exec() shows it; the captcha comes once the window is up.
    void mostra(Janela& janela) {
        janela.show();
        // processEvents lets the captcha fetch that follows showing run before the test reads it,
        // so captchasEmitidos is 1 after this call.
        QApplication::processEvents();
    }

    ServidorCadastroTeste servidor;
    Configuracao config;
    teste::PromptGravado prompt;
};

TEST_F(ConsultaCnpjCpfJanela, ACnpjLookedUpAsTheUserDoesFillsTheDataStep) {
    Janela janela(config, prompt);
    janela.defineDocumento(kCnpj);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Fiscora - Consulta de CNPJ / CPF"));
    mostra(janela);
    EXPECT_EQ(servidor.captchasEmitidos(), 1);
    EXPECT_FALSE(janela.imgCaptcha().pixmap().isNull());
    EXPECT_EQ(janela.focusWidget(), &janela.edtCaptcha());

    // Types the server's current captcha key by key and presses Return, so the lookup is reached
    // through the key handling a user triggers.
    QTest::keyClicks(&janela.edtCaptcha(), QString::fromStdString(servidor.captchaAtual()));
    QTest::keyClick(&janela.edtCaptcha(), Qt::Key_Return);

    // The streamed operand is evaluated only when the expectation fails, that is when erros has an
    // element, so front() is only read then.
    EXPECT_TRUE(prompt.erros.empty()) << prompt.erros.front();
    EXPECT_EQ(janela.etapa(), Janela::EtapaDados);
    const DadosCnpj d = empresa();
    const std::pair<const char*, std::string> campos[] = {{"Tipo", d.tipo},
                                                          {"Razão Social", d.razaoSocial},
                                                          {"Abertura", d.abertura},
                                                          {"Fantasia", ""},
                                                          {"Endereço", d.endereco},
                                                          {"Número", d.numero},
                                                          {"Bairro", d.bairro},
                                                          {"Cidade", d.cidade},
                                                          {"UF", d.uf},
                                                          {"CEP", d.cep},
                                                          {"Situação", d.situacao},
                                                          {"CNAE (principal)", d.cnaePrincipal}};
    for (const auto& [rotulo, valor] : campos) {
        EXPECT_EQ(janela.campo(QString::fromUtf8(rotulo)).text().toStdString(), valor) << rotulo;
    }
    // The second list item must equal cnaeOutros[1], which checks order as well as the count of
    // two.
    ASSERT_EQ(janela.lstCnaeOutros().count(), 2);
    EXPECT_EQ(janela.lstCnaeOutros().item(1)->text().toStdString(), d.cnaeOutros[1]);
}

TEST_F(ConsultaCnpjCpfJanela, TheNumberOpensItsPageUnderItsMask) {
    struct Caso {
        const char* numero;
        Janela::Pagina pagina;
        const char* mostrado;
    };
    // As these cases show, a 14-character number, letters allowed, opens the CNPJ page under its
    // dotted mask; 11 digits or an empty number open the CPF page, the empty one showing only the
    // mask's placeholders.
    const Caso casos[] = {{kCnpj, Janela::Cnpj, "11.222.333/0001-81"},
                          {"12ABC34501DE35", Janela::Cnpj, "12.ABC.345/01DE-35"},
                          {kCpf, Janela::Cpf, "529.982.247-25"},
                          {"", Janela::Cpf, "___.___.___-__"}};
    for (const Caso& c : casos) {
        Janela janela(config, prompt);
        janela.defineDocumento(c.numero);
        EXPECT_EQ(janela.pagina(), c.pagina) << c.numero;
        // displayText is compared because it is the text as shown under the input mask,
        // placeholders included.
        QLineEdit& numero = c.pagina == Janela::Cpf ? janela.edtCPF() : janela.edtCNPJ();
        EXPECT_EQ(numero.displayText(), QString::fromLatin1(c.mostrado)) << c.numero;
        EXPECT_EQ(janela.etapa(), Janela::EtapaCaptcha);
    }
    EXPECT_EQ(servidor.captchasEmitidos(), 0);  // nothing is fetched before the window shows
}

TEST_F(ConsultaCnpjCpfJanela, AnEmptyCaptchaIsAskedForAndNothingIsSent) {
    Janela janela(config, prompt);
    janela.defineDocumento(kCnpj);
    mostra(janela);
    // The button, found by object name, is clicked with the captcha still empty: only the message
    // appears, focus stays in the captcha field and the server receives no form.
    janela.findChild<QPushButton*>(QStringLiteral("btnConsultarCNPJ"))->click();
    EXPECT_EQ(prompt.erros, std::vector<std::string>{"É necessário digitar o captcha."});
    EXPECT_EQ(janela.focusWidget(), &janela.edtCaptcha());
    EXPECT_EQ(janela.etapa(), Janela::EtapaCaptcha);
    EXPECT_TRUE(servidor.ultimoFormulario().empty());
}

TEST_F(ConsultaCnpjCpfJanela, AFailureIsToldAndANewCaptchaFetched) {
    struct Caso {
        const char* numero;
        bool captchaCerto;
        const char* mensagem;
    };
    // One failure per page: a CNPJ with a wrong captcha, and a CPF the server does not know with
    // the right captcha; each message opens with its page's heading, followed by CR LF.
    const Caso casos[] = {
        {kCnpj, false,
         "Ocorreu um erro na consulta do CNPJ.\r\nO texto digitado não confere com o da imagem "
         "(captcha)."},
        {"12345678909", true,
         "Ocorreu um erro na consulta do CPF.\r\nCPF não encontrado no cadastro da Receita "
         "Federal."},
    };
    for (const Caso& c : casos) {
        // prompt lives across the loop, so its errors are cleared before each case compares the
        // whole list.
        prompt.erros.clear();
        Janela janela(config, prompt);
        janela.defineDocumento(c.numero);
        // The birth date is filled in both cases, so the CPF case fails on the unknown number
        // alone.
        janela.edtNascimento().setText(QString::fromLatin1(kNascimento));
        mostra(janela);
        // The count is taken after show, so antes + 1 counts only the captcha fetched after the
        // failure.
        const int antes = servidor.captchasEmitidos();
        janela.edtCaptcha().setText(c.captchaCerto ? QString::fromStdString(servidor.captchaAtual())
                                                   : "ERRADO");
        janela.consulta();

        EXPECT_EQ(prompt.erros, std::vector<std::string>{c.mensagem});
        EXPECT_EQ(servidor.captchasEmitidos(), antes + 1) << c.numero;
        EXPECT_TRUE(janela.edtCaptcha().text().isEmpty());
        EXPECT_EQ(janela.focusWidget(), &janela.edtCaptcha());
        EXPECT_EQ(janela.etapa(), Janela::EtapaCaptcha);
    }
}

// From the ribbon: the entity's number decides the page; a CPF with its
// birth date goes all the way; without a focused row the command says so.
TEST(ConsultaCnpjCpfEntidades, AnEntityWithElevenDigitsOpensTheCpfPage) {
    ServidorCadastroTeste servidor;
    servidor.cpf(kCpf, kNascimento, pessoa());
    const ConfigWebServices ws = servidor.enderecos();
    // The installation's ini receives a WebServices section built from the server's addresses, so
    // the window opened from the main window reaches this server.
    teste::InstalacaoJanela amb("", true, "",
                                "[WebServices]\nCAFile=" + ws.CAFile + "\nConsultaCNPJ=" +
                                    ws.ConsultaCNPJ + "\nConsultaCPF=" + ws.ConsultaCPF + "\n");
    amb.abre();
    // One note from the installation's own company to kCpf is filed dated today, so searching the
    // entities grid by either number yields one row.
    gerador::OpcoesNFe venda;
    venda.cnpjEmitente = teste::kEmpresaPropria;
    venda.destinatario = kCpf;
    venda.numero = 77;
    venda.emissao = hoje();
    amb.arquiva({{"venda.xml", amb.gerador.geraNFe(venda).xml}});
    amb.janela->faixa().selecionaAba(QStringLiteral("Entidades"));
    QAction* consultar = amb.janela->comando(QStringLiteral("btnConsultaCNPJ"));
    ASSERT_TRUE(consultar->isEnabled());

    struct Caso {
        const char* numero;
        Janela::Pagina pagina;
        QString mostrado;
    };
    const Caso casos[] = {
        {kCpf, Janela::Cpf, QStringLiteral("529.982.247-25")},
        {teste::kEmpresaPropria, Janela::Cnpj, QStringLiteral("11.222.333/0001-81")}};
    for (const Caso& c : casos) {
        // Searching by the case's number leaves exactly one row, which is focused before the
        // command runs.
        amb.janela->edtCNPJ->setText(QString::fromLatin1(c.numero));
        amb.janela->comando(QStringLiteral("btnPesqT"))->trigger();
        Grade& entidades = *amb.janela->grade("sfnete");
        ASSERT_EQ(entidades.modelo().rowCount(), 1) << c.numero;
        entidades.focaLinha(0);
        std::optional<Janela::Pagina> pagina;
        QString mostrado;
        QString nome;
        // The handler receives the dialog and returns QDialog::Rejected on every path; for a
        // lookup window it records the page and the masked number, and on the CPF page shows it,
        // types the date as eight digits without slashes, submits the captcha with Enter and reads
        // the Nome field.
        amb.aoDialogo = [&](QDialog& d) {
            auto* janela = qobject_cast<Janela*>(&d);
            if (janela == nullptr) return static_cast<int>(QDialog::Rejected);
            pagina = janela->pagina();
            mostrado = pagina == Janela::Cpf ? janela->edtCPF().displayText()
                                             : janela->edtCNPJ().displayText();
            if (pagina == Janela::Cpf) {
                d.show();
                QApplication::processEvents();
                QTest::keyClicks(&janela->edtNascimento(), QStringLiteral("07091981"));
                janela->edtCaptcha().setText(QString::fromStdString(servidor.captchaAtual()));
                QTest::keyClick(&janela->edtCaptcha(), Qt::Key_Enter);
                nome = janela->campo(QStringLiteral("Nome")).text();
            }
            return static_cast<int>(QDialog::Rejected);
        };
        consultar->trigger();
        EXPECT_EQ(pagina, c.pagina) << c.numero;
        EXPECT_EQ(mostrado, c.mostrado);
        if (c.pagina == Janela::Cpf) {
            EXPECT_EQ(nome.toStdString(), pessoa().nome);
        }
    }
    // Neither case may have produced a message box; front() in the message is evaluated only on
    // failure.
    EXPECT_TRUE(amb.caixas.empty()) << amb.caixas.front().texto.toStdString();

    // Searching for ZZZ is expected to leave no focused row, so the command answers with a message
    // instead of opening the window.
    amb.janela->edtCNPJ->setText(QStringLiteral("ZZZ"));
    amb.janela->comando(QStringLiteral("btnPesqT"))->trigger();
    consultar->trigger();
    ASSERT_FALSE(amb.caixas.empty());
    EXPECT_EQ(amb.caixas.back().texto, QStringLiteral("Nenhum registro selecionado."));
}

}  // namespace
}  // namespace fiscora
