// The registry lookups against our stand-in for the Receita Federal's
// pages: the right captcha gives the receipt field by field, a wrong one an
// error after which a new captcha works, an unknown number says so, a
// number with wrong check digits never leaves, and pages that no longer
// have the form or the labels say that plainly instead of giving nothing.

#include "portal/consulta_cadastro.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/servidores/servidor_cadastro_teste.h"

namespace fiscora {
namespace {

using teste::MudancaCadastro;
using teste::ServidorCadastroTeste;
using teste::empresa;
using teste::pessoa;

// A CPF registered on the test server with the birth date it expects, kept as two-digit day and
// month and four-digit year, the form the page's field carries.
constexpr const char* kCpf = "52998224725";
constexpr const char* kNascimento = "07/09/1981";

// servidor is declared before sessao, cnpj and cpf, so it is built first and their initializers
// can read its addresses; reordering these members would have them read a server not yet built.
// The constructor body then registers one numeric CNPJ, one alphanumeric CNPJ and one person.
class ConsultaCadastroTeste : public ::testing::Test {
protected:
    ConsultaCadastroTeste() {
        servidor.cnpj("11222333000181", empresa());
        servidor.cnpj("12ABC34501DE35", empresa());
        servidor.cpf(kCpf, kNascimento, pessoa());
    }

    // Ten-second timeout and the server's CA file, so TLS accepts the test server's certificate.
    TransporteWeb transporte() const {
        TransporteWeb t;
        t.timeoutMs = 10000;
        t.arquivoCA = servidor.enderecos().CAFile;
        return t;
    }

    ServidorCadastroTeste servidor;
    SessaoWeb sessao{transporte()};
    // Both queries share one SessaoWeb; enderecosCadastro turns the server's settings into the two
    // addresses.
    ConsultaCnpj cnpj{sessao, enderecosCadastro(servidor.enderecos()).cnpj};
    ConsultaCpf cpf{sessao, enderecosCadastro(servidor.enderecos()).cpf};
};

// Runs a query that must throw ErroCadastro and returns its failure kind, plus its message when
// texto is given. If nothing is thrown, ADD_FAILURE already fails the test and Comunicacao is
// returned only so there is a value; other exception types propagate.
FalhaCadastro falhaDe(const std::function<void()>& consulta, std::string* texto = nullptr) {
    try {
        consulta();
    } catch (const ErroCadastro& e) {
        if (texto != nullptr) *texto = e.what();
        return e.falha();
    }
    ADD_FAILURE() << "a consulta não falhou";
    return FalhaCadastro::Comunicacao;
}

TEST_F(ConsultaCadastroTeste, TheRightCaptchaGivesTheCnpjReceiptNumericOrAlphanumeric) {
    // One number with dots, slash and hyphen, one alphanumeric in lower case with the same
    // punctuation; both must reach the receipt.
    for (const char* numero : {"11.222.333/0001-81", "12.abc.345/01de-35"}) {
        const std::string imagem = cnpj.captcha();
        // The image fetched must be the server's PNG for its current answer, so the answer used
        // next belongs to this image.
        EXPECT_EQ(imagem, ServidorCadastroTeste::pngCaptcha(servidor.captchaAtual()));
        EXPECT_EQ(cnpj.consultaCnpj(numero, servidor.captchaAtual()), empresa()) << numero;
        const auto campos = servidor.ultimoFormulario();
        // The form's cnpj field holds cnpjParaConsulta of the typed text, not the raw text.
        EXPECT_EQ(campos.at("cnpj"), cnpjParaConsulta(numero));
        // What the page's form carries besides the number goes back with it.
        EXPECT_EQ(campos.at("origem"), "comprovante");
        EXPECT_EQ(campos.at("search_type"), "cnpj");
    }
}

TEST_F(ConsultaCadastroTeste, TheRightCaptchaGivesTheCpfReceiptWithTheBirthDateSent) {
    const std::string imagem = cpf.captcha();  // embedded in the page
    EXPECT_EQ(imagem, ServidorCadastroTeste::pngCaptcha(servidor.captchaAtual()));
    // The date typed as "7/9/1981" must leave as "07/09/1981", padded to two-digit day and month.
    EXPECT_EQ(cpf.consultaCpf("529.982.247-25", "7/9/1981", servidor.captchaAtual()), pessoa());
    EXPECT_EQ(servidor.ultimoFormulario().at("txtDataNascimento"), kNascimento);
    // The page's own hidden field goes back with the value the page gave it.
    EXPECT_EQ(servidor.ultimoFormulario().at("idCheckedReCaptcha"), "false");
}

// A refused answer spends the captcha: a new captcha() gives a different image whose answer then
// works, and the CPF side repeats this.
TEST_F(ConsultaCadastroTeste, AWrongCaptchaIsRefusedAndANewCaptchaWorksAfter) {
    const std::string primeira = cnpj.captcha();
    EXPECT_EQ(falhaDe([&] { cnpj.consultaCnpj("11222333000181", "ERRADO"); }),
              FalhaCadastro::Captcha);
    const std::string segunda = cnpj.captcha();
    EXPECT_NE(segunda, primeira);
    EXPECT_EQ(cnpj.consultaCnpj("11222333000181", servidor.captchaAtual()).razaoSocial,
              empresa().razaoSocial);

    cpf.captcha();
    EXPECT_EQ(falhaDe([&] { cpf.consultaCpf(kCpf, kNascimento, "ERRADO"); }),
              FalhaCadastro::Captcha);
    cpf.captcha();
    EXPECT_EQ(cpf.consultaCpf(kCpf, kNascimento, servidor.captchaAtual()).nome, pessoa().nome);
}

// A blank answer is refused before sending, so the server's last form stays empty. An answer
// already used once is refused the second time, and the message asks for a new image.
TEST_F(ConsultaCadastroTeste, ACaptchaAnswersOneQueryAndAnEmptyTextIsNotSent) {
    cnpj.captcha();
    EXPECT_EQ(falhaDe([&] { cnpj.consultaCnpj("11222333000181", "  "); }), FalhaCadastro::Captcha);
    EXPECT_TRUE(servidor.ultimoFormulario().empty());
    cnpj.consultaCnpj("11222333000181", servidor.captchaAtual());
    std::string texto;
    EXPECT_EQ(
        falhaDe([&] { cnpj.consultaCnpj("11222333000181", servidor.captchaAtual()); }, &texto),
        FalhaCadastro::Captcha);
    EXPECT_NE(texto.find("nova imagem"), std::string::npos) << texto;
}

TEST_F(ConsultaCadastroTeste, WhatTheRegistryRefusesIsToldApart) {
    // Each case holds its query object so the loop fetches a captcha on the right service before
    // the send.
    struct Caso {
        const char* nome;
        ConsultaCadastro& consulta;
        std::function<void()> envia;
        FalhaCadastro falha;
        const char* trecho;
    };
    // An unknown CNPJ or CPF gives NaoEncontrado, a known CPF with another birth date gives
    // Recusada, and each message must carry its telling phrase.
    const Caso casos[] = {
        {"CNPJ desconhecido", cnpj,
         [&] { cnpj.consultaCnpj("22333444000181", servidor.captchaAtual()); },
         FalhaCadastro::NaoEncontrado, "CNPJ não encontrado"},
        {"CPF desconhecido", cpf,
         [&] { cpf.consultaCpf("12345678909", kNascimento, servidor.captchaAtual()); },
         FalhaCadastro::NaoEncontrado, "CPF não encontrado"},
        {"nascimento divergente", cpf,
         [&] { cpf.consultaCpf(kCpf, "08/09/1981", servidor.captchaAtual()); },
         FalhaCadastro::Recusada, "data de nascimento"},
    };
    for (const Caso& c : casos) {
        c.consulta.captcha();
        std::string texto;
        EXPECT_EQ(falhaDe(c.envia, &texto), c.falha) << c.nome;
        EXPECT_NE(texto.find(c.trecho), std::string::npos) << c.nome << ": " << texto;
    }
}

// Numbers with a wrong check digit, a missing digit, one repeated digit or a letter in a CPF fail
// as Numero with the number as typed in the message; the captcha "X" is never checked because
// nothing is sent.
TEST_F(ConsultaCadastroTeste, ANumberWithWrongCheckDigitsNeverLeaves) {
    struct Caso {
        const char* numero;
        bool cpf;
    };
    const Caso casos[] = {{"11.222.333/0001-82", false}, {"12ABC34501DE36", false},
                          {"1122233300018", false},      {"52998224726", true},
                          {"111.111.111-11", true},      {"5299822472A", true}};
    cnpj.captcha();
    cpf.captcha();
    for (const Caso& c : casos) {
        std::string texto;
        const auto falha =
            c.cpf ? falhaDe([&] { cpf.consultaCpf(c.numero, kNascimento, "X"); }, &texto)
                  : falhaDe([&] { cnpj.consultaCnpj(c.numero, "X"); }, &texto);
        EXPECT_EQ(falha, FalhaCadastro::Numero) << c.numero;
        EXPECT_NE(texto.find(c.numero), std::string::npos) << texto;
    }
    // An impossible date, 31 February, is refused the same way; the empty last form shows that no
    // case reached the server.
    EXPECT_EQ(falhaDe([&] { cpf.consultaCpf(kCpf, "31/02/1981", "X"); }), FalhaCadastro::Numero);
    EXPECT_TRUE(servidor.ultimoFormulario().empty());
}

// Each change makes the server alter its pages. The captcha fetch sits inside the lambda, so a
// failure at either step is caught; every message must name the missing field or labels and
// mention the Receita Federal.
TEST_F(ConsultaCadastroTeste, APageThatChangedSaysSoInsteadOfGivingNothing) {
    struct Caso {
        MudancaCadastro mudanca;
        bool cpf;
        const char* trecho;
    };
    const Caso casos[] = {
        {MudancaCadastro::FormularioSemCampo, false, "campo \"cnpj\""},
        {MudancaCadastro::FormularioSemCampo, true, "campo \"txtCPF\""},
        {MudancaCadastro::ResultadoSemRotulos, false, "faltam os campos NOME EMPRESARIAL."},
        {MudancaCadastro::ResultadoSemRotulos, true, "faltam os campos Nome."},
        {MudancaCadastro::PaginaDesconhecida, false, "não reconhece"},
        {MudancaCadastro::PaginaDesconhecida, true, "não reconhece"},
    };
    for (const Caso& c : casos) {
        servidor.mudanca(c.mudanca);
        std::string texto;
        const auto falha =
            c.cpf ? falhaDe(
                        [&] {
                            cpf.captcha();
                            cpf.consultaCpf(kCpf, kNascimento, servidor.captchaAtual());
                        },
                        &texto)
                  : falhaDe(
                        [&] {
                            cnpj.captcha();
                            cnpj.consultaCnpj("11222333000181", servidor.captchaAtual());
                        },
                        &texto);
        EXPECT_EQ(falha, FalhaCadastro::PaginaMudou) << c.trecho;
        EXPECT_NE(texto.find(c.trecho), std::string::npos) << texto;
        EXPECT_NE(texto.find("Receita Federal"), std::string::npos) << texto;
    }
}

// Empty settings give each service's default HTTPS address; setting ConsultaCNPJ replaces only the
// CNPJ address, and the CPF one stays the default.
TEST(EnderecosCadastro, EmptySettingsUseTheRegistrysOwnAddresses) {
    const EnderecosCadastro padrao = enderecosCadastro({});
    EXPECT_TRUE(padrao.cnpj.starts_with("https://solucoes.receita.fazenda.gov.br/"));
    EXPECT_TRUE(padrao.cpf.starts_with("https://servicos.receita.fazenda.gov.br/"));
    ConfigWebServices ws;
    ws.ConsultaCNPJ = "https://cnpj.exemplo";
    EXPECT_EQ(enderecosCadastro(ws).cnpj, "https://cnpj.exemplo");
    EXPECT_EQ(enderecosCadastro(ws).cpf, padrao.cpf);
}

}  // namespace
}  // namespace fiscora
