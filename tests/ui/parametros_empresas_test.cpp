// The own companies on the parameters window: CNPJs (digits or letters)
// checked before saving, each company's certificate read from a real
// PKCS#12 file of the test PKI ("Ler certificado" fills the validity and
// warns about a foreign or expired certificate), and the per-company keys
// saved with the password only ever encoded.

#include "ui/configuracao/parametros_empresas.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <deque>
#include <memory>

#include "app/modulo_dados.h"
#include "core/catalogo_mensagens.h"
#include "core/chave_segredo.h"
#include "core/config_ini.h"
#include "core/datas.h"
#include "core/ini_documento.h"
#include "sefaz/certificado_pkcs12.h"
#include "support/servidores/pki_teste.h"
#include "sefaz/tabela_certificados.h"
#include "support/pasta_temporaria.h"
#include "ui/comum/prompt_janela.h"
#include "ui/comum/texto_qt.h"
#include "ui/configuracao/janela_parametros.h"
#include "ui/configuracao/parametros_cnpj.h"

namespace fiscora {
namespace {

using teste::CertificadoTeste;
using teste::PastaTemporaria;
using teste::pkiTeste;

// normalizaCnpj drops punctuation and upper-cases letters, so "12.abc.345/01de-35" becomes
// "12ABC34501DE35"; cnpjValido is checked on that normal form and fails on wrong check digits, on
// 13 characters and on the empty string.
TEST(CnpjDasEmpresas, PunctuationIsDroppedAndCheckDigitsCount) {
    struct Caso {
        const char* digitado;
        const char* normal;
        bool valido;
    };
    const Caso casos[] = {
        {"11222333000181", "11222333000181", true},
        {"11.222.333/0001-81", "11222333000181", true},
        {"12.abc.345/01de-35", "12ABC34501DE35", true},
        {"11222333000180", "11222333000180", false},
        {"1122233300018", "1122233300018", false},
        {"12ABC34501DEAB", "12ABC34501DEAB", false},
        {"", "", false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(normalizaCnpj(c.digitado), c.normal) << c.digitado;
        EXPECT_EQ(cnpjValido(normalizaCnpj(c.digitado)), c.valido) << c.digitado;
    }
}

// Title and text of one message box the window showed, kept in the order shown.
struct CaixaVista {
    QString titulo;
    QString texto;
};

class EmpresasParametros : public ::testing::Test {
protected:
    // Builds the installation from the given ini, loads its settings and only then the window,
    // with the executor already set: the window can show a box while it is built, as the
    // undecodable-password test relies on. Message boxes are recorded and answered with resposta;
    // a file dialog selects escolhido and is accepted; any other dialog is rejected.
    void abre(std::string_view ini) {
        teste::preparaInstalacao(pasta, ini);
        dm = std::make_unique<ModuloDados>((pasta / "FiscoraP").string(), pasta.caminho());
        dm->ConfigIni(false);
        prompt.defineExecutor([this](QDialog& d) {
            if (auto* box = qobject_cast<QMessageBox*>(&d)) {
                caixas.push_back({box->windowTitle(), box->text()});
                return static_cast<int>(resposta);
            }
            if (auto* arquivo = qobject_cast<QFileDialog*>(&d)) {
                arquivo->selectFile(qtexto(escolhido.string()));
                return static_cast<int>(QDialog::Accepted);
            }
            return static_cast<int>(QDialog::Rejected);
        });
        janela = std::make_unique<JanelaParametros>(*dm, prompt);
    }

    // Finds a child by object name; a missing one is reported with its name and comes back null.
    template <typename W>
    W* widget(const char* nome) {
        auto* w = janela->findChild<W*>(QString::fromUtf8(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    void clica(const char* botao) {
        QTest::mouseClick(widget<QAbstractButton>(botao), Qt::LeftButton);
    }
    // Typed, as a person would: the password field only takes typed text.
    void digita(const char* campo, const std::string& texto) {
        auto* e = widget<QLineEdit>(campo);
        // Cleared first so keyClicks replaces the text instead of appending to it.
        e->clear();
        QTest::keyClicks(e, qtexto(texto));
    }
    // Adds a row and fills the CNPJ and name fields right after, so they go to the company just
    // included; the CNPJ is set as given, punctuation and all.
    void incluiEmpresa(const std::string& cnpj, const std::string& razao) {
        clica("btnEmpresaIncluir");
        widget<QLineEdit>("Empresas/CNPJ")->setText(qtexto(cnpj));
        widget<QLineEdit>("Empresas/Razao")->setText(qtexto(razao));
    }
    // Points the certificate field at the test PKI file and types its password.
    void defineCertificado(const CertificadoTeste& c) {
        widget<QLineEdit>("edtCertificado")->setText(qtexto(c.pfx.string()));
        digita("edtSenhaCertificado", c.senha);
    }

    // Opened with the folder's secret key, so leAvulsa returns an encoded value decoded.
    ArquivoConfig arquivo() const {
        return ArquivoConfig(pasta.caminho(), carregaChaveSegredo(pasta.caminho()));
    }
    // The text as it stands in kvoDEdA.ini, never decoded, or "<ausente>" when the key is missing.
    std::string bruto(std::string_view secao, std::string_view chave) const {
        return IniDocumento::carrega(pasta / "kvoDEdA.ini").le(secao, chave).value_or("<ausente>");
    }
    // The expected validity text: the end date read straight from the PKCS#12 file, formatted like
    // the field.
    std::string validadeDe(const CertificadoTeste& c) const {
        return formataData(abrePkcs12(c.pfx, c.senha).dataFim);
    }

    PastaTemporaria pasta;
    std::unique_ptr<ModuloDados> dm;
    std::vector<CaixaVista> caixas;
    std::filesystem::path escolhido;
    QMessageBox::StandardButton resposta = QMessageBox::Yes;  // to every question
    PromptJanela prompt;
    // Declared last, so janela, which is built over dm and prompt, is destroyed before them.
    std::unique_ptr<JanelaParametros> janela;
};

TEST_F(EmpresasParametros, ACompanyWithItsCertificateIsSavedWithThePasswordEncoded) {
    const auto& pki = pkiTeste();
    abre("[Certificados]\nLibSSL=9\n");
    incluiEmpresa("11.222.333/0001-81", "Empresa Teste Ltda");
    defineCertificado(pki.cliente);
    clica("btnLerCertificado");
    EXPECT_TRUE(caixas.empty()) << caixas.front().texto.toStdString();
    EXPECT_EQ(utf8(widget<QLineEdit>("edtValidadeCertificado")->text()), validadeDe(pki.cliente));
    const QString resumo = widget<QLabel>("lblCertificado")->text();
    EXPECT_TRUE(resumo.contains(qtexto(pki.cliente.serial))) << resumo.toStdString();
    // The summary label shows the certificate's serial and the CNPJ in its normal form.
    EXPECT_TRUE(resumo.contains(QStringLiteral("11222333000181")));

    // The default-company list keys each entry by the CNPJ as typed; after saving, CNPJ_PADRAO
    // holds the normal form, as checked below.
    auto* padrao = widget<QComboBox>("Certificados/CNPJ_PADRAO");
    padrao->setCurrentIndex(padrao->findData(QStringLiteral("11.222.333/0001-81")));
    ASSERT_TRUE(janela->grava());
    EXPECT_TRUE(caixas.empty());

    // Per-company keys are named by the normal CNPJ plus _C for the certificate path, _D for its
    // validity and _P for the password.
    const std::string cnpj = "11222333000181";
    EXPECT_EQ(bruto("Empresas", "CNPJ0"), cnpj);
    EXPECT_EQ(bruto("Empresas", "Razao0"), "Empresa Teste Ltda");
    EXPECT_EQ(bruto("Certificados", cnpj + "_C"), pki.cliente.pfx.string());
    EXPECT_EQ(bruto("Certificados", cnpj + "_D"), validadeDe(pki.cliente));
    // The password's plain text appears nowhere in the file, yet it decodes back through the
    // secret key.
    EXPECT_EQ(pasta.le("kvoDEdA.ini").find(pki.cliente.senha), std::string::npos);
    EXPECT_EQ(arquivo().leAvulsa("Certificados", cnpj + "_P"), pki.cliente.senha);

    // What the desktop program does with these keys at its start.
    const Configuracao lida = arquivo().ler(ModosExecucao{});
    EXPECT_EQ(lida.Certificados.CNPJ_PADRAO, cnpj);
    CatalogoMensagens mensagens;
    TabelaCertificados tabela;
    // Loading from these keys yields one certificate that opens, and the applied one's numero is
    // the saved path.
    tabela.carregaCertificados(lida, arquivo(), mensagens);
    ASSERT_EQ(tabela.certificados().size(), 1U);
    EXPECT_TRUE(tabela.certificados()[0].Certificado.has_value())
        << tabela.certificados()[0].FalhaCertificado;
    EXPECT_EQ(tabela.aplicado().numero, pki.cliente.pfx.string());
}

// certificado picks one certificate of the test PKI through a member pointer, resolved on
// pkiTeste() in the test; cnpjEmpresa is typed into the company as given.
struct CasoAviso {
    const char* nome;
    CertificadoTeste teste::PkiTeste::*certificado;
    const char* cnpjEmpresa;
    const char* aviso;  // empty: none
};

class AvisoCertificado : public EmpresasParametros,
                         public ::testing::WithParamInterface<CasoAviso> {};

TEST_P(AvisoCertificado, ReadingWarnsAboutAForeignOrExpiredCertificateAndFillsTheValidity) {
    const CasoAviso& caso = GetParam();
    const CertificadoTeste& cert = pkiTeste().*caso.certificado;
    abre("[Certificados]\nLibSSL=9\n");
    incluiEmpresa(caso.cnpjEmpresa, "Empresa");
    defineCertificado(cert);
    clica("btnLerCertificado");
    // The validity is filled in every case, warning or not.
    EXPECT_EQ(utf8(widget<QLineEdit>("edtValidadeCertificado")->text()), validadeDe(cert));
    // An empty aviso expects no box; otherwise exactly one box containing that text.
    if (*caso.aviso == '\0') {
        EXPECT_TRUE(caixas.empty());
    } else {
        ASSERT_EQ(caixas.size(), 1U);
        EXPECT_TRUE(caixas[0].texto.contains(QString::fromUtf8(caso.aviso)))
            << caixas[0].texto.toStdString();
    }
}

// The same certificate warns only when the company's CNPJ differs; the alphanumeric one typed
// lower-case with punctuation raises nothing, so the comparison uses the normal form.
INSTANTIATE_TEST_SUITE_P(
    Casos, AvisoCertificado,
    ::testing::Values(
        CasoAviso{"SameCompany", &teste::PkiTeste::cliente, "11222333000181", ""},
        CasoAviso{"AlphanumericCnpjTypedWithPunctuation", &teste::PkiTeste::clienteAlfanumerico,
                  "12.abc.345/01de-35", ""},
        CasoAviso{"LegacyCiphers", &teste::PkiTeste::clienteLegado, "11444777000161", ""},
        CasoAviso{"AnotherCompany", &teste::PkiTeste::cliente, "11444777000161",
                  "diferente do CNPJ da empresa"},
        CasoAviso{"Expired", &teste::PkiTeste::clienteVencido, "33444555000181", "venceu em"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// A wrong password gives one box titled "Certificado digital" whose text does not echo the
// password, and leaves the validity blank.
TEST_F(EmpresasParametros, AWrongPasswordIsReportedWithoutThePassword) {
    const auto& pki = pkiTeste();
    abre("[Certificados]\nLibSSL=9\n");
    incluiEmpresa("11222333000181", "Empresa");
    widget<QLineEdit>("edtCertificado")->setText(qtexto(pki.cliente.pfx.string()));
    digita("edtSenhaCertificado", "senha-errada-123");
    clica("btnLerCertificado");
    ASSERT_EQ(caixas.size(), 1U);
    EXPECT_EQ(caixas[0].titulo, QStringLiteral("Certificado digital"));
    EXPECT_FALSE(caixas[0].texto.contains(QStringLiteral("senha-errada-123")));
    EXPECT_TRUE(widget<QLineEdit>("edtValidadeCertificado")->text().isEmpty());
}

// With a certificates folder configured, the field may hold a serial instead of a path; reading
// finds the matching PKCS#12 file in that folder with the typed password.
TEST_F(EmpresasParametros, BySerialNumberTheCertificateIsFoundInTheCertificatesFolder) {
    const auto& pki = pkiTeste();
    const auto pastaCerts = pki.cliente.pfx.parent_path();
    abre("[Certificados]\nLibSSL=2\nPastaCertificados=" + pastaCerts.string() + "\n");
    incluiEmpresa("11222333000181", "Empresa");
    widget<QLineEdit>("edtCertificado")->setText(qtexto(pki.cliente.serial));
    digita("edtSenhaCertificado", pki.cliente.senha);
    clica("btnLerCertificado");
    EXPECT_TRUE(caixas.empty());
    EXPECT_EQ(utf8(widget<QLineEdit>("edtValidadeCertificado")->text()), validadeDe(pki.cliente));
}

// Picking a file puts its serial in the field. Answering No to the copy offer leaves the file
// outside the folder, so reading warns, and the saved _C key holds the serial.
TEST_F(EmpresasParametros, APickedFileGivesTheSerialNumberAndAWarningWhenOutsideTheFolder) {
    const auto& pki = pkiTeste();
    abre("[Certificados]\nLibSSL=2\nPastaCertificados=" + (pasta / "certificados").string() + "\n");
    resposta = QMessageBox::No;  // not copied into the folder
    incluiEmpresa("11222333000181", "Empresa");
    digita("edtSenhaCertificado", pki.cliente.senha);
    escolhido = pki.cliente.pfx;
    clica("btnCertificadoArquivo");
    clica("btnLerCertificado");
    EXPECT_TRUE(mesmoSerial(utf8(widget<QLineEdit>("edtCertificado")->text()), pki.cliente.serial));
    ASSERT_EQ(caixas.size(), 2U);  // the offer to copy, then the warning
    EXPECT_TRUE(caixas[1].texto.contains(QStringLiteral("pasta dos certificados")));
    ASSERT_TRUE(janela->grava());
    EXPECT_TRUE(mesmoSerial(bruto("Certificados", "11222333000181_C"), pki.cliente.serial));
}

// What the certificates folder already holds under the picked file's name.
enum class JaNaPasta { Nada, OutroArquivo, OMesmo };

// One copy scenario: the answer to the offer, what the folder held beforehand and where the later
// lookup by serial should find the certificate.
struct CasoCopia {
    const char* nome;
    QMessageBox::StandardButton resposta;
    JaNaPasta jaNaPasta;
    int numeroCopia;  // where the folder lookup finds it: 0 nowhere, 1 same name, n "nome (n)"
};

class CopiaParaPasta : public EmpresasParametros,
                       public ::testing::WithParamInterface<CasoCopia> {};

TEST_P(CopiaParaPasta, AFilePickedOutsideTheFolderIsCopiedThereOnlyWhenTheUserAgrees) {
    namespace fs = std::filesystem;
    const CasoCopia& caso = GetParam();
    const auto& pki = pkiTeste();
    const fs::path pastaCerts = pasta / "certificados";
    const fs::path nome = pki.cliente.pfx.filename();
    // The picked file's bytes, to show it is copied and never moved or altered.
    const std::string original = pasta.le(pki.cliente.pfx);
    const std::string outro = "outro certificado, de outra empresa";
    // The folder is written by the test only when a same-named file must already be there;
    // otherwise it starts missing.
    if (caso.jaNaPasta == JaNaPasta::OutroArquivo) pasta.escreve(pastaCerts / nome, outro);
    if (caso.jaNaPasta == JaNaPasta::OMesmo) pasta.escreve(pastaCerts / nome, original);
    abre("[Certificados]\nLibSSL=2\nPastaCertificados=" + pastaCerts.string() + "\n");
    resposta = caso.resposta;
    incluiEmpresa("11222333000181", "Empresa");
    digita("edtSenhaCertificado", pki.cliente.senha);
    escolhido = pki.cliente.pfx;
    clica("btnCertificadoArquivo");
    clica("btnLerCertificado");

    ASSERT_FALSE(caixas.empty());
    EXPECT_TRUE(caixas[0].texto.contains(QStringLiteral("Copiá-lo para lá?")));
    // Declined, the warning of old follows; accepted, nothing is left to warn about.
    EXPECT_EQ(caixas.size(), caso.resposta == QMessageBox::Yes ? 1U : 2U);
    EXPECT_TRUE(mesmoSerial(utf8(widget<QLineEdit>("edtCertificado")->text()), pki.cliente.serial));
    EXPECT_EQ(pasta.le(pki.cliente.pfx), original);
    // A different file of the same name is never overwritten.
    if (caso.jaNaPasta == JaNaPasta::OutroArquivo) {
        EXPECT_EQ(pasta.le(pastaCerts / nome), outro);
    }

    // Looks the certificate up in the folder by serial and password; numeroCopia 0 expects nothing
    // found.
    const auto achado = procuraPkcs12PorSerial(pastaCerts, pki.cliente.serial, pki.cliente.senha);
    if (caso.numeroCopia == 0) {
        EXPECT_FALSE(achado.has_value());
        return;
    }
    // Name of the copy: the original name for 1, else " (n)" before the extension, so a picked
    // "a.pfx" with numeroCopia 2 is expected as "a (2).pfx".
    const fs::path copia = caso.numeroCopia == 1 ? pastaCerts / nome
                                                 : pastaCerts / (nome.stem().string() + " (" +
                                                                 std::to_string(caso.numeroCopia) +
                                                                 ")" + nome.extension().string());
    ASSERT_TRUE(achado.has_value());
    EXPECT_EQ(achado->arquivo, copia);
    EXPECT_EQ(pasta.le(copia), original);
    // A fresh copy is readable and writable by its owner alone; a file that was already there
    // keeps the permissions it was written with, so it is not checked.
    if (caso.jaNaPasta != JaNaPasta::OMesmo) {
        EXPECT_EQ(fs::status(copia).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    // From now on the file is read where it lies: no second offer.
    caixas.clear();
    clica("btnLerCertificado");
    EXPECT_TRUE(caixas.empty()) << caixas.front().texto.toStdString();
}

// Accepted copies land under the picked name when that name is free or already holds the same
// bytes, and as " (2)" beside a different file; declining leaves the folder without the
// certificate.
INSTANTIATE_TEST_SUITE_P(Casos, CopiaParaPasta,
                         ::testing::Values(CasoCopia{"AcceptedIntoAFolderNotYetCreated",
                                                     QMessageBox::Yes, JaNaPasta::Nada, 1},
                                           CasoCopia{"Declined", QMessageBox::No, JaNaPasta::Nada,
                                                     0},
                                           CasoCopia{"AcceptedBesideAnotherFileOfTheSameName",
                                                     QMessageBox::Yes, JaNaPasta::OutroArquivo, 2},
                                           CasoCopia{"DeclinedBesideAnotherFileOfTheSameName",
                                                     QMessageBox::No, JaNaPasta::OutroArquivo, 0},
                                           CasoCopia{"AcceptedWithTheSameFileAlreadyThere",
                                                     QMessageBox::Yes, JaNaPasta::OMesmo, 1}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// A company list the window must refuse: the CNPJs to include, text for the validity field and a
// piece of the expected message.
struct CasoLista {
    const char* nome;
    std::vector<const char*> cnpjs;
    const char* validade;
    const char* motivo;
};

class ListaEmpresas : public EmpresasParametros, public ::testing::WithParamInterface<CasoLista> {};

// Every refused case shows exactly one box and leaves kvoDEdA.ini byte for byte as before.
TEST_P(ListaEmpresas, ABadListIsRefusedAndNothingIsWritten) {
    const CasoLista& caso = GetParam();
    abre("");
    const std::string antes = pasta.le("kvoDEdA.ini");
    for (const char* cnpj : caso.cnpjs) incluiEmpresa(cnpj, "Empresa");
    widget<QLineEdit>("edtValidadeCertificado")->setText(QString::fromUtf8(caso.validade));
    EXPECT_FALSE(janela->grava());
    ASSERT_EQ(caixas.size(), 1U);
    EXPECT_TRUE(caixas[0].texto.contains(QString::fromUtf8(caso.motivo)))
        << caixas[0].texto.toStdString();
    EXPECT_EQ(pasta.le("kvoDEdA.ini"), antes);
}

// Companies are counted from 1 in messages; "Repeated" differs only in punctuation and is caught
// on the normal form; 31/02/2024 is refused as a date that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Casos, ListaEmpresas,
    ::testing::Values(
        CasoLista{"BlankCnpj", {""}, "", "Informe o CNPJ da empresa 1"},
        CasoLista{"Repeated", {"11222333000181", "11.222.333/0001-81"}, "", "mais de uma empresa"},
        CasoLista{"Symbols", {"11222333*0001=81"}, "", "só pode ter letras e números"},
        CasoLista{"BadDate", {"11222333000181"}, "31/02/2024", "não é uma data"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// Both stored passwords fail to decode; opening already showed one box naming the first company as
// "CNPJ - name". Only the second company gets a new password: the first keeps its raw text, the
// second is stored encoded.
TEST_F(EmpresasParametros, AStoredPasswordThatDoesNotDecodeIsKeptUntilRetyped) {
    abre(
        "[Empresas]\nCNPJ0=11222333000181\nRazao0=Um\nCNPJ1=11444777000161\nRazao1=Dois\n"
        "[Certificados]\n11222333000181_P=estragado\n11444777000161_P=estragado\n");
    ASSERT_EQ(caixas.size(), 1U);
    EXPECT_TRUE(caixas[0].texto.contains(QStringLiteral("11222333000181 - Um")));
    caixas.clear();
    // Row 1 selects the second company, whose password field is then retyped.
    janela->empresas().tabela()->setCurrentCell(1, 0);
    digita("edtSenhaCertificado", "nova-senha");
    ASSERT_TRUE(janela->grava());
    EXPECT_EQ(bruto("Certificados", "11222333000181_P"), "estragado");
    EXPECT_EQ(arquivo().leAvulsa("Certificados", "11444777000161_P"), "nova-senha");
}

// Removing the first company leaves only the second in the saved list, so no CNPJ1 key remains.
TEST_F(EmpresasParametros, RemovingACompanyShortensTheList) {
    abre("[Empresas]\nCNPJ0=11222333000181\nRazao0=Um\nCNPJ1=11444777000161\nRazao1=Dois\n");
    janela->empresas().tabela()->setCurrentCell(0, 0);
    clica("btnEmpresaExcluir");
    ASSERT_TRUE(janela->grava());
    const Configuracao c = arquivo().ler(ModosExecucao{});
    EXPECT_EQ(c.Empresas, (std::vector<Empresa>{{"11444777000161", "Dois"}}));
    EXPECT_EQ(bruto("Empresas", "CNPJ1"), "<ausente>");
}

// Two companies are saved with their certificates, then a fresh window removes the first. Only
// that company's _C, _D and _P keys go; the other company's keys, unrelated keys, other sections
// and the comment line in [Certificados] stay.
TEST_F(EmpresasParametros, RemovingACompanyTakesItsCertificateKeysOutOfTheFile) {
    const auto& pki = pkiTeste();
    abre(
        "[Certificados]\n; certificados conferidos em 2024\nLibSSL=9\nOutraChave=fica\n"
        "[Manifesto]\n11222333000181_UltNSU=42\n");
    incluiEmpresa("11222333000181", "Um");
    defineCertificado(pki.cliente);
    clica("btnLerCertificado");
    incluiEmpresa("11444777000161", "Dois");
    defineCertificado(pki.clienteLegado);
    ASSERT_TRUE(janela->grava());
    ASSERT_EQ(bruto("Certificados", "11222333000181_C"), pki.cliente.pfx.string());
    ASSERT_NE(bruto("Certificados", "11222333000181_P"), "<ausente>");

    // A new window over the same dm starts from what was just saved, with the first company in row
    // 0.
    janela = std::make_unique<JanelaParametros>(*dm, prompt);
    janela->empresas().tabela()->setCurrentCell(0, 0);
    clica("btnEmpresaExcluir");
    ASSERT_TRUE(janela->grava());

    for (const char* sufixo : {"_C", "_D", "_P"}) {
        EXPECT_EQ(bruto("Certificados", std::string("11222333000181") + sufixo), "<ausente>")
            << sufixo;
    }
    EXPECT_EQ(bruto("Certificados", "11444777000161_C"), pki.clienteLegado.pfx.string());
    EXPECT_EQ(arquivo().leAvulsa("Certificados", "11444777000161_P"), pki.clienteLegado.senha);
    EXPECT_EQ(bruto("Certificados", "LibSSL"), "9");
    EXPECT_EQ(bruto("Certificados", "OutraChave"), "fica");
    EXPECT_EQ(bruto("Manifesto", "11222333000181_UltNSU"), "42");
    EXPECT_NE(pasta.le("kvoDEdA.ini").find("; certificados conferidos em 2024"), std::string::npos);
}

}  // namespace
}  // namespace fiscora
