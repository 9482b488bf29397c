// The parameters window on a real installation folder: every key of the
// settings has its widget, edits of every kind reach the file (secrets only
// encoded), untouched values survive a save, cancelling and closing keep
// the file as it was, the mailbox and folder lists, and "Criar banco de
// dados" on the embedded engine. Boxes are answered through the dialog seam.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <deque>
#include <memory>

#include "app/modulo_dados.h"
#include "core/campos_config.h"
#include "core/chave_segredo.h"
#include "core/config_ini.h"
#include "core/ini_documento.h"
#include "db/conexao.h"
#include "db/parametros_conexao.h"
#include "support/pasta_temporaria.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/configuracao/janela_parametros.h"
#include "ui/configuracao/parametros_caixas.h"
#include "ui/configuracao/parametros_descricoes.h"
#include "ui/configuracao/parametros_leitura.h"
#include "ui/configuracao/parametros_pastas.h"

namespace fiscora {
namespace {

using teste::PastaTemporaria;

// Title and text of one message box, in the order shown.
struct CaixaVista {
    QString titulo;
    QString texto;
};

// Stands in for the person: answers message boxes from a queue (Yes when it
// runs dry) and lets a test handle any other dialog.
struct Pessoa {
    std::vector<CaixaVista> caixas;
    // Answers given one per box, front first; tests queue them before the action that asks.
    std::deque<QMessageBox::StandardButton> respostas;
    // Handles any dialog that is not a message box; when unset, such dialogs are rejected.
    std::function<int(QDialog&)> outro;

    int operator()(QDialog& d) {
        if (auto* box = qobject_cast<QMessageBox*>(&d)) {
            caixas.push_back({box->windowTitle(), box->text()});
            if (respostas.empty()) return QMessageBox::Yes;
            const auto r = respostas.front();
            respostas.pop_front();
            return r;
        }
        return outro ? outro(d) : static_cast<int>(QDialog::Rejected);
    }
};

class JanelaParametrosTeste : public ::testing::Test {
protected:
    // Prepares the installation, checks that a data module built on "FiscoraP" runs in parameters
    // mode, loads the settings and sets the executor before building the window. The executor
    // captures this, so later changes to pessoa's queue or outro take effect without rebuilding
    // anything.
    void abre(std::string_view ini = "") {
        teste::preparaInstalacao(pasta, ini);
        dm = std::make_unique<ModuloDados>((pasta / "FiscoraP").string(), pasta.caminho());
        ASSERT_TRUE(dm->modos.ExeParametro);
        dm->ConfigIni(false);
        prompt.defineExecutor([this](QDialog& d) { return pessoa(d); });
        janela = std::make_unique<JanelaParametros>(*dm, prompt);
    }

    template <typename W>
    W* widget(const char* nome) {
        auto* w = janela->findChild<W*>(QString::fromUtf8(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }

    void clica(const char* botao) {
        QTest::mouseClick(widget<QAbstractButton>(botao), Qt::LeftButton);
    }

    ArquivoConfig arquivo() const {
        return ArquivoConfig(pasta.caminho(), carregaChaveSegredo(pasta.caminho()));
    }
    // The saved settings read back with the secret key, secrets decoded.
    Configuracao relida() const { return arquivo().ler(ModosExecucao{}); }
    // Raw value from kvoDEdA.ini, "<ausente>" if the key is missing.
    std::string bruto(std::string_view secao, std::string_view chave) const {
        return IniDocumento::carrega(pasta / "kvoDEdA.ini").le(secao, chave).value_or("<ausente>");
    }

    PastaTemporaria pasta;
    std::unique_ptr<ModuloDados> dm;
    Pessoa pessoa;
    PromptJanela prompt;
    // janela is declared last so it is destroyed before dm and prompt, which it is built over.
    std::unique_ptr<JanelaParametros> janela;
};

// A record in which every key holds a value of its own, none the default.
Configuracao configuracaoCheia() {
    Configuracao c;
    c.Entradas.resize(2);
    c.Saidas.Diretorio = {"/dados/a", "/dados/b", "/dados/c"};
    c.Empresas = {{"11222333000181", "Primeira Ltda"}, {"12ABC34501DE35", "Segunda S/A"}};
    int n = 0;
    // Each key gets a value from its position n: strings "valor n é", with a non-ASCII letter,
    // ints 100000 + n, int16 -n, bools true and doubles 2.125 + n, which stay exact in binary so
    // their text reads back equal; for n = 3 that is 5.125.
    for (const auto& campo : todosOsCampos(c)) {
        ++n;
        struct Valor {
            int n;
            void operator()(std::string* v) const { *v = "valor " + std::to_string(n) + " é"; }
            void operator()(int* v) const { *v = 100000 + n; }
            void operator()(std::int16_t* v) const { *v = static_cast<std::int16_t>(-n); }
            void operator()(bool* v) const { *v = true; }
            void operator()(double* v) const { *v = 2.125 + n; }
        };
        std::visit(Valor{n}, campo.valor);
    }
    // Set again after the loop, so the lists hold these values whatever the loop wrote into them.
    c.Saidas.Diretorio = {"/dados/a", "/dados/b", "/dados/c"};
    // The first CNPJ's check digits do not match.
    c.Empresas = {{"11222333000100", "Primeira Ltda"}, {"12ABC34501DE35", "Segunda S/A"}};
    // The default CNPJ names the second listed company.
    c.Certificados.CNPJ_PADRAO = "12ABC34501DE35";
    c.Certificados.LibSSL = 7;  // a value the choice list does not name
    c.DB.DBType = 1;
    return c;
}

std::vector<std::string> textos(Configuracao c) {
    std::vector<std::string> saida;
    for (const auto& campo : todosOsCampos(c)) {
        saida.push_back(campo.secao + "/" + campo.chave + "=" + paraTexto(campo));
    }
    return saida;
}

// The full record is written through the secret key, then the window opens on that file; right
// after opening nothing counts as modified.
TEST_F(JanelaParametrosTeste, EveryKeyOfTheSettingsHasAWidgetAndALabel) {
    teste::preparaInstalacao(pasta);
    Configuracao cheia = configuracaoCheia();
    {
        auto a = arquivo();
        a.grava(cheia);
    }
    abre(pasta.le("kvoDEdA.ini"));
    EXPECT_EQ(janela->windowTitle(), QString::fromUtf8("Fiscora - Parâmetros"));
    EXPECT_FALSE(janela->modificado());
    for (const auto& campo : todosOsCampos(dm->config)) {
        EXPECT_NE(janela->editorDaChave(campo.secao, campo.chave), nullptr)
            << campo.secao << "/" << campo.chave << " has no widget";
    }
    // Labels: every key (mailbox keys without their index) is described.
    Configuracao umaCaixa;
    umaCaixa.Entradas.resize(1);
    for (const auto& campo : todosOsCampos(umaCaixa)) {
        std::string chave = campo.chave;
        // Mailbox keys end in their index, a single digit with one box, so pop_back turns
        // "POP3Host0" into "POP3Host".
        if (campo.secao == "Entradas") chave.pop_back();
        EXPECT_NE(descricaoChave(campo.secao, chave), nullptr) << campo.secao << "/" << chave;
    }
}

// The unchanged window saves and reads back the same text for every key. The first CNPJ has bad
// check digits, so saving first asked about them, and the default Yes let it go on.
TEST_F(JanelaParametrosTeste, SavingWithoutChangesKeepsEveryValue) {
    teste::preparaInstalacao(pasta);
    const Configuracao cheia = configuracaoCheia();
    {
        auto a = arquivo();
        a.grava(cheia);
    }
    abre(pasta.le("kvoDEdA.ini"));
    ASSERT_TRUE(janela->grava());
    EXPECT_EQ(janela->result(), QDialog::Accepted);
    EXPECT_EQ(textos(relida()), textos(cheia));
    // The CNPJs of the list are not real ones: saving asked first.
    ASSERT_FALSE(pessoa.caixas.empty());
    EXPECT_TRUE(pessoa.caixas.back().texto.contains(QStringLiteral("dígitos verificadores")));
}

TEST_F(JanelaParametrosTeste, EditsOfEveryKindReachTheFileAndSecretsOnlyEncoded) {
    abre("[DB]\nDatabase=/antigo.fdb\n[Manifesto]\n11222333000181_UltNSU=42\n");
    const std::string senha = "S3nha-do-Banco!";
    widget<QLineEdit>("DB/Database")->setText(QStringLiteral("servidor:/dados/FISCORA.FDB"));
    widget<QLineEdit>("DB/Password")->setText(qtexto(senha));
    auto* tipo = widget<QComboBox>("DB/DBType");
    tipo->setCurrentIndex(tipo->findData(2));
    widget<QSpinBox>("Processamento/Intervalo")->setValue(7);
    widget<QCheckBox>("SEFAZ/Verificar")->setChecked(true);
    auto* ambiente = widget<QComboBox>("SEFAZ/Ambiente");
    ambiente->setCurrentIndex(ambiente->findData(2));
    widget<QLineEdit>("Backup/FTPSenha")->setText(QStringLiteral("ftp-segredo"));
    // A comma decimal, read back as 2.513.
    widget<QLineEdit>("Opcoes/VERSTRUT")->setText(QStringLiteral("2,513"));
    widget<QLineEdit>("WebServices/NFeDistribuicaoDFe")
        ->setText(QStringLiteral("https://sefaz.test/dist"));

    // Pickers answer through the seam too.
    const auto ca = pasta.escreve("ca/icp.pem", "-----");
    // File and colour pickers are answered here: red for the colour, the written CA file for the
    // file dialog.
    pessoa.outro = [&](QDialog& d) {
        if (auto* cor = qobject_cast<QColorDialog*>(&d)) {
            cor->setCurrentColor(QColor(255, 0, 0));
            return static_cast<int>(QDialog::Accepted);
        }
        if (auto* arquivo = qobject_cast<QFileDialog*>(&d)) {
            arquivo->selectFile(qtexto(ca.string()));
            return static_cast<int>(QDialog::Accepted);
        }
        return static_cast<int>(QDialog::Rejected);
    };
    clica("Opcoes/CORNFENV/escolhe");
    clica("WebServices/CAFile/escolhe");
    // Picking red (255, 0, 0) writes "$000000FF" into the colour field.
    EXPECT_EQ(widget<QLineEdit>("Opcoes/CORNFENV")->text(), QStringLiteral("$000000FF"));
    EXPECT_TRUE(janela->modificado());

    // Saving through the button closes the dialog Accepted, with no box on the way.
    clica("btnGravar");
    EXPECT_EQ(janela->result(), QDialog::Accepted);
    EXPECT_TRUE(pessoa.caixas.empty());

    const Configuracao c = relida();
    EXPECT_EQ(c.DB.Database, "servidor:/dados/FISCORA.FDB");
    EXPECT_EQ(c.DB.Password, senha);
    EXPECT_EQ(c.DB.DBType, 2);
    EXPECT_EQ(c.Processamento.Intervalo, 7);
    EXPECT_TRUE(c.SEFAZ.Verificar);
    EXPECT_EQ(c.SEFAZ.Ambiente, 2);
    EXPECT_EQ(c.Backup.FTPSenha, "ftp-segredo");
    EXPECT_DOUBLE_EQ(c.Opcoes.VERSTRUT, 2.513);
    EXPECT_EQ(c.Opcoes.CORNFENV, "$000000FF");
    EXPECT_EQ(c.WebServices.CAFile, ca.string());
    EXPECT_EQ(c.WebServices.NFeDistribuicaoDFe, "https://sefaz.test/dist");
    const std::string ini = pasta.le("kvoDEdA.ini");
    // Neither password appears in plain text, yet the DB password key exists, so it is stored
    // encoded.
    EXPECT_EQ(ini.find(senha), std::string::npos);
    EXPECT_EQ(ini.find("ftp-segredo"), std::string::npos);
    EXPECT_NE(bruto("DB", "Password"), "<ausente>");
    // Sections the editor does not own stay as they were.
    EXPECT_EQ(bruto("Manifesto", "11222333000181_UltNSU"), "42");
    // The program's own record follows what was saved.
    EXPECT_EQ(dm->config.DB.Password, senha);
}

// A non-number in a numeric field refuses the save with one box naming the field by its label,
// "Versão da estrutura", and leaves the file byte for byte.
TEST_F(JanelaParametrosTeste, AnInvalidNumberIsRefusedAndNothingIsWritten) {
    abre("[Opcoes]\nVERSTRUT=1,5\n");
    const std::string antes = pasta.le("kvoDEdA.ini");
    widget<QLineEdit>("Opcoes/VERSTRUT")->setText(QStringLiteral("um e meio"));
    EXPECT_FALSE(janela->grava());
    ASSERT_EQ(pessoa.caixas.size(), 1U);
    EXPECT_TRUE(pessoa.caixas[0].texto.contains(QStringLiteral("Versão da estrutura")));
    EXPECT_EQ(pasta.le("kvoDEdA.ini"), antes);
}

// Undecodable passwords make ConfigIni throw; leConfiguracaoParaEdicao instead blanks them, names
// each as "[Section] Key", keeps the other values and applies defaults such as DirTemp under the
// folder's tmp/, writing nothing.
TEST_F(JanelaParametrosTeste, SecretsThatDoNotDecodeOpenBlankAndAreReplacedOnSave) {
    abre();
    const std::string ini =
        "[DB]\nDatabase=/dados/X.FDB\nPassword=estragado\n[SEFAZ]\nUF=MG\n"
        "[Proxy]\nHost=proxy.test\nPassword=tambem estragado\n";
    pasta.escreve("kvoDEdA.ini", ini);
    EXPECT_THROW(dm->ConfigIni(false), ErroConfiguracao);

    std::vector<std::string> ilegiveis;
    dm->config = leConfiguracaoParaEdicao(dm->arquivoConfig(), dm->modos, ilegiveis);
    EXPECT_EQ(ilegiveis, (std::vector<std::string>{"[DB] Password", "[Proxy] Password"}));
    EXPECT_EQ(dm->config.DB.Database, "/dados/X.FDB");
    EXPECT_EQ(dm->config.DB.Password, "");
    EXPECT_EQ(dm->config.SEFAZ.UF, "MG");
    EXPECT_EQ(dm->config.Proxy.Host, "proxy.test");
    EXPECT_EQ(dm->config.Processamento.DirTemp, (pasta.caminho() / "tmp" / "").string());
    EXPECT_EQ(pasta.le("kvoDEdA.ini"), ini);

    // A window on that record: retyping one password saves it, while the other undecodable one is
    // written back blank.
    janela = std::make_unique<JanelaParametros>(*dm, prompt);
    widget<QLineEdit>("DB/Password")->setText(QStringLiteral("nova"));
    ASSERT_TRUE(janela->grava());
    const Configuracao c = relida();
    EXPECT_EQ(c.DB.Password, "nova");
    EXPECT_EQ(c.Proxy.Password, "");
    EXPECT_EQ(c.Proxy.Host, "proxy.test");
}

// One way out: whether UF is edited, whether the window is closed or cancelled, the queued
// answers, and the expected closing, saving and count of boxes.
struct CasoSaida {
    const char* nome;
    bool alterar;
    bool pelaJanela;  // closing the window (three answers) instead of "Cancelar"
    std::vector<QMessageBox::StandardButton> respostas;
    bool fecha;
    bool grava;
    std::size_t perguntas;
};

class SaidaDaJanela : public JanelaParametrosTeste,
                      public ::testing::WithParamInterface<CasoSaida> {};

TEST_P(SaidaDaJanela, LeavesTheFileUntouchedUnlessAskedToSave) {
    const CasoSaida& caso = GetParam();
    abre("[SEFAZ]\nUF=SP\n");
    const std::string antes = pasta.le("kvoDEdA.ini");
    // Shown so that isVisible reports whether leaving actually closed it.
    janela->show();
    if (caso.alterar) widget<QLineEdit>("SEFAZ/UF")->setText(QStringLiteral("RS"));
    pessoa.respostas.assign(caso.respostas.begin(), caso.respostas.end());
    if (caso.pelaJanela) {
        janela->close();
    } else {
        clica("btnCancelar");
    }
    EXPECT_EQ(janela->isVisible(), !caso.fecha);
    EXPECT_EQ(pessoa.caixas.size(), caso.perguntas);
    if (caso.grava) {
        EXPECT_EQ(relida().SEFAZ.UF, "RS");
        EXPECT_EQ(janela->result(), QDialog::Accepted);
    } else {
        EXPECT_EQ(pasta.le("kvoDEdA.ini"), antes);
    }
}

// Cancel asks only after changes, and its answer is discard or stay; closing after changes offers
// Yes to save, No to discard and Cancel to stay. Without changes neither asks.
INSTANTIATE_TEST_SUITE_P(
    Casos, SaidaDaJanela,
    ::testing::Values(
        CasoSaida{"CancelWithoutChanges", false, false, {}, true, false, 0},
        CasoSaida{"CancelDiscarding", true, false, {QMessageBox::Yes}, true, false, 1},
        CasoSaida{"CancelThoughtBetter", true, false, {QMessageBox::No}, false, false, 1},
        CasoSaida{"CloseWithoutChanges", false, true, {}, true, false, 0},
        CasoSaida{"CloseSaving", true, true, {QMessageBox::Yes}, true, true, 1},
        CasoSaida{"CloseDiscarding", true, true, {QMessageBox::No}, true, false, 1},
        CasoSaida{"CloseStaying", true, true, {QMessageBox::Cancel}, false, false, 1}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// Mailbox keys carry the box index; IMAP1 marks box 2 as IMAP, and box 1 has no IMAP key.
TEST_F(JanelaParametrosTeste, MailboxesAreAddedRemovedAndKeepTheirOwnKeys) {
    abre("[Entradas]\nPOP3Host0=pop.um.test\nPOP3Port0=995\nPOP3Host1=imap.dois.test\nIMAP1=1\n");
    PainelCaixas& caixas = janela->caixas();
    ASSERT_EQ(caixas.lista()->count(), 2);
    // The shared fields show the selected box, the first when opening.
    EXPECT_EQ(widget<QLineEdit>("Entradas/POP3Host")->text(), QStringLiteral("pop.um.test"));

    caixas.lista()->setCurrentRow(1);
    EXPECT_TRUE(widget<QCheckBox>("Entradas/IMAP")->isChecked());
    widget<QLineEdit>("Entradas/POP3Password")->setText(QStringLiteral("caixa-2"));

    clica("btnCaixaIncluir");
    ASSERT_EQ(caixas.lista()->count(), 3);
    // A box without a server would end the list at the next read: refused.
    EXPECT_FALSE(janela->grava());
    ASSERT_EQ(pessoa.caixas.size(), 1U);
    // Boxes are counted from 1 in the message.
    EXPECT_TRUE(pessoa.caixas[0].texto.contains(QStringLiteral("caixa de entrada 3")));
    widget<QLineEdit>("Entradas/POP3Host")->setText(QStringLiteral("pop.tres.test"));
    widget<QSpinBox>("Entradas/DiasEmail")->setValue(15);

    // Removing box 1 renumbers the rest: box 2 is saved at index 0 with its password, the new box
    // at index 1 with its 15 days and IMAP off.
    caixas.lista()->setCurrentRow(0);
    clica("btnCaixaExcluir");
    ASSERT_TRUE(janela->grava());

    const Configuracao c = relida();
    ASSERT_EQ(c.Entradas.size(), 2U);
    EXPECT_EQ(c.Entradas[0].POP3Host, "imap.dois.test");
    EXPECT_TRUE(c.Entradas[0].IMAP);
    EXPECT_EQ(c.Entradas[0].POP3Password, "caixa-2");
    EXPECT_EQ(c.Entradas[1].POP3Host, "pop.tres.test");
    EXPECT_EQ(c.Entradas[1].DiasEmail, 15);
    EXPECT_FALSE(c.Entradas[1].IMAP);
    EXPECT_EQ(pasta.le("kvoDEdA.ini").find("caixa-2"), std::string::npos);
}

// Starting from /xml/a and /xml/b, the picked folder is appended, moved above /xml/b, and /xml/a
// is removed; a blank entry and /xml/c follow, and the blank is dropped on save.
TEST_F(JanelaParametrosTeste, ProcessedFoldersAreAddedReorderedAndRemoved) {
    abre("[Saidas]\nDiretorio=/xml/a\nDiretorio1=/xml/b\n");
    ListaPastas& pastas = janela->pastas();
    const auto nova = pasta / "nova";
    std::filesystem::create_directories(nova);
    // Every dialog here is the folder picker, answered with the created folder.
    pessoa.outro = [&](QDialog& d) {
        auto& dialogo = dynamic_cast<QFileDialog&>(d);
        dialogo.selectFile(qtexto(nova.string()));
        return static_cast<int>(QDialog::Accepted);
    };
    clica("btnPastaIncluir");
    clica("btnPastaAcima");  // /nova before /xml/b
    pastas.lista()->setCurrentRow(0);
    clica("btnPastaExcluir");
    // A blank line in the middle would end the list at the next read.
    pastas.inclui(QString());
    pastas.inclui(QStringLiteral("/xml/c"));
    ASSERT_TRUE(janela->grava());
    EXPECT_EQ(relida().Saidas.Diretorio,
              (std::vector<std::string>{nova.string(), "/xml/b", "/xml/c"}));
}

// One creation attempt: engine type, path, whether a file already lies there, the answer to the
// confirmation, whether a database must come out and a piece of the first box.
struct CasoBanco {
    const char* nome;
    int tipo;
    const char* caminho;  // "@" stands for the installation folder
    bool existe;
    QMessageBox::StandardButton resposta;
    bool cria;
    const char* motivo;
};

class CriaBanco : public JanelaParametrosTeste, public ::testing::WithParamInterface<CasoBanco> {};

TEST_P(CriaBanco, OnlyAMissingLocalFirebirdFileIsCreatedAndOnlyWhenConfirmed) {
    const CasoBanco& caso = GetParam();
    abre();
    std::string caminho = caso.caminho;
    // A leading "@" is replaced by the folder, so "@NOVO.FDB" becomes NOVO.FDB inside it.
    if (caminho.rfind('@', 0) == 0) caminho = (pasta.caminho() / caminho.substr(1)).string();
    // An existing file with non-database content, to show it is left byte for byte.
    if (caso.existe) pasta.escreve("EXISTENTE.FDB", "não é um banco");
    const std::string conteudoAntes = caso.existe ? pasta.le("EXISTENTE.FDB") : "";
    auto* tipo = widget<QComboBox>("DB/DBType");
    tipo->setCurrentIndex(tipo->findData(caso.tipo));
    widget<QLineEdit>("DB/Database")->setText(qtexto(caminho));
    widget<QLineEdit>("DB/User")->setText(QStringLiteral("SYSDBA"));
    pessoa.respostas = {caso.resposta};
    clica("btnCriarBanco");

    ASSERT_FALSE(pessoa.caixas.empty());
    EXPECT_TRUE(pessoa.caixas[0].texto.contains(QString::fromUtf8(caso.motivo)))
        << pessoa.caixas[0].texto.toStdString();
    if (caso.cria) {
        ASSERT_TRUE(std::filesystem::exists(caminho));
        // A created database opens as type 0 with SYSDBA and an empty password, and each listed
        // table answers a count.
        const auto conexao = Conexao::abre(configuraConexao(0, caminho, "SYSDBA", ""));
        for (const char* tabela : {"SNFETNE", "SNFETNS", "SNFETCT", "SNFETL", "SNFETE"}) {
            EXPECT_NO_THROW(conexao->executa(std::string("select count(*) from ") + tabela))
                << tabela;
        }
    } else if (caso.existe) {
        EXPECT_EQ(pasta.le("EXISTENTE.FDB"), conteudoAntes);
    } else {
        EXPECT_FALSE(std::filesystem::exists(caminho));
    }
    // Creating a database saves nothing by itself.
    EXPECT_EQ(relida().DB.Database, "");
}

// Only type 0 with a full local path to a missing file creates, and only after Yes; a server
// prefix, a relative path, an existing file or another engine each stop with their own message.
INSTANTIATE_TEST_SUITE_P(
    Casos, CriaBanco,
    ::testing::Values(
        CasoBanco{"Creates", 0, "@NOVO.FDB", false, QMessageBox::Yes, true, "Criar o banco"},
        CasoBanco{"NotConfirmed", 0, "@NOVO.FDB", false, QMessageBox::No, false, "Criar o banco"},
        CasoBanco{"NeverOverwrites", 0, "@EXISTENTE.FDB", true, QMessageBox::Yes, false,
                  "já existe"},
        CasoBanco{"ServerPath", 0, "localhost:/dados/X.FDB", false, QMessageBox::Yes, false,
                  "servidor"},
        CasoBanco{"RelativePath", 0, "X.FDB", false, QMessageBox::Yes, false, "caminho completo"},
        CasoBanco{"OtherEngine", 1, "@NOVO.FDB", false, QMessageBox::Yes, false,
                  "Somente um banco Firebird"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

}  // namespace
}  // namespace fiscora
