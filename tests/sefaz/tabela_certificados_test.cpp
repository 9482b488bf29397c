/*
 * Checks how `TabelaCertificados` turns the own companies in `Configuracao` and the
 * `[Certificados]` keys of the settings file into one `TCerts` entry per company. It also checks
 * how a CNPJ selects the certificate to apply, and what a load reports to the message bar. Each
 * test builds the file text through `empresa`, then calls `carrega`, which writes the file and
 * loads the table. It then inspects `certificados()`, `aplicado()`, `abreAplicado()` and the
 * active messages. The free functions `cnpjDaLinhaDestinatario`, `pastaCertificados`,
 * `abreCertificado` and `abrePkcs12` are checked alongside.
 */
#include "sefaz/tabela_certificados.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/chave_segredo.h"
#include "core/codificador_segredo.h"
#include "core/segredo_no_ini.h"
#include "support/servidores/pki_teste.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using teste::pkiTeste;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Fixed CNPJs that the tests use only to tell companies apart and to pick the default one.
constexpr const char* kA = "11222333000181";
constexpr const char* kB = "11444777000161";
constexpr const char* kC = "33444555000181";
constexpr const char* kPadrao = "55666777000181";

class TabelaCertificadosTeste : public ::testing::Test {
protected:
    // The catalogue must know the system message keys before a load can raise or clear
    // `kMsgSemCertificado` and `kMsgCertificadoVencido`.
    TabelaCertificadosTeste() { registraMensagensDoSistema(mensagens); }

    // An own company and, for each value given, its key in [Certificados].
    void empresa(const std::string& cnpj, const std::string& razao,
                 std::optional<std::string> numero, std::optional<std::string> senha = {},
                 std::optional<std::string> data = {}) {
        config.Empresas.push_back({cnpj, razao});
        if (numero) ini += cnpj + "_C=" + *numero + "\n";
        // The password is stored as the load expects to read it: encoded with `kChavePadrao`, the
        // same key `arquivo` is built with, then turned into the ini form.
        if (senha) ini += cnpj + "_P=" + segredoParaIni(codifica(*senha, kChavePadrao)) + "\n";
        if (data) ini += cnpj + "_D=" + *data + "\n";
    }

    void carrega(std::chrono::system_clock::time_point agora = std::chrono::system_clock::now()) {
        // The whole accumulated text is rewritten on every call, so a test can reload after
        // changing `config` or `ini`.
        pasta.escreve("kvoDEdA.ini", ini);
        tabela.carregaCertificados(config, arquivo, mensagens, agora);
    }

    // The text of an active bar message; empty when it is not shown.
    std::string mensagem(std::string_view chave) const {
        for (const std::string& a : mensagens.ativas()) {
            // Active messages are read as "key|text", so only a prefix of the key plus the
            // separator is taken as a match.
            if (a.rfind(std::string(chave) + "|", 0) == 0) return a;
        }
        return {};
    }

    const TCerts& entrada(std::string_view cnpj) const {
        const auto& t = tabela.certificados();
        const auto it =
            std::find_if(t.begin(), t.end(), [cnpj](const TCerts& c) { return c.CNPJ == cnpj; });
        // The table holds no entry for this CNPJ, so the lookup throws instead of returning a
        // dangling reference.
        if (it == t.end()) throw std::logic_error("sem entrada");
        return *it;
    }

    teste::PastaTemporaria pasta;
    // The settings folder is the temporary folder, which also serves as the program folder when
    // certificates are looked up by serial.
    ArquivoConfig arquivo{pasta.caminho(), std::string(kChavePadrao)};
    Configuracao config;
    CatalogoMensagens mensagens;
    TabelaCertificados tabela;
    // Each test starts from the section header alone; `empresa` and the tests append their key
    // lines below it.
    std::string ini = "[Certificados]\n";
};

TEST_F(TabelaCertificadosTeste, WithoutOwnCompaniesThereIsNoTableAndNothingIsApplied) {
    // Certificate keys and a default CNPJ are present, yet with no company in `config.Empresas`
    // the load builds no entries.
    config.Certificados.CNPJ_PADRAO = kA;
    ini += std::string(kA) + "_C=" + pkiTeste().cliente.pfx.string() + "\n";
    carrega();

    EXPECT_TRUE(tabela.certificados().empty());
    std::vector<std::string> linhas{"antes"};
    tabela.preencheDestinatarios(linhas, true);
    // The existing line is kept and the placeholder is appended after it, so the caller's list is
    // extended, not replaced.
    EXPECT_THAT(linhas, ElementsAre("antes", "Nenhum certificado digital configurado!"));
    for (const char* cnpj : {"", kA}) {
        // The loop checks both an empty CNPJ and the default one: each call fails and leaves
        // nothing applied.
        EXPECT_FALSE(tabela.selecionaCertificado(cnpj));
        EXPECT_TRUE(tabela.aplicado().vazio());
    }
    EXPECT_THAT(mensagem(kMsgSemCertificado), HasSubstr("Nenhum certificado digital válido"));
}

TEST_F(TabelaCertificadosTeste, LoadsOneEntryPerCompanyInListOrderWithItsDecodedKeys) {
    // Companies are added out of CNPJ order to show that the table keeps `config.Empresas` order
    // rather than sorting.
    empresa(kB, "BETA LTDA", "/certs/b.pfx", "senha b", "31/12/2027");
    empresa(kA, "ALFA | FILIAL LTDA", "ABC123", "", "2027-12-31");
    empresa(kC, "GAMA LTDA", std::nullopt);
    carrega();

    const auto& t = tabela.certificados();
    ASSERT_EQ(t.size(), 3U);
    EXPECT_EQ(t[0].CNPJ, kB);
    EXPECT_EQ(t[0].Razao, "BETA LTDA");
    EXPECT_EQ(t[0].Numero, "/certs/b.pfx");
    EXPECT_EQ(t[0].Senha, "senha b");
    EXPECT_EQ(t[0].Validade, 2027y / 12 / 31);
    EXPECT_EQ(t[1].Senha, "");
    // An unparsable date gives the fallback 1990-01-01, which the entry with no keys at all also
    // gets.
    EXPECT_EQ(t[1].Validade, 1990y / 1 / 1);  // not "dd/mm/yyyy"
    EXPECT_EQ(t[2].Numero, "");
    EXPECT_EQ(t[2].Senha, "");
    EXPECT_EQ(t[2].Validade, 1990y / 1 / 1);
    EXPECT_FALSE(t[2].Certificado.has_value());
    // With no number configured the entry is not read at all, so it has neither a certificate nor
    // a failure text.
    EXPECT_EQ(t[2].FalhaCertificado, "");

    std::vector<std::string> comTodas;
    tabela.preencheDestinatarios(comTodas, true);
    EXPECT_THAT(comTodas,
                ElementsAre("<todos> | <todos>", "BETA LTDA | 11444777000161",
                            "ALFA | FILIAL LTDA | 11222333000181", "GAMA LTDA | 33444555000181"));
    std::vector<std::string> semTodas;
    tabela.preencheDestinatarios(semTodas, false);
    // With `false` only the three company lines are added.
    EXPECT_EQ(semTodas.size(), 3U);

    // A company name holding the separator still gives back its CNPJ.
    EXPECT_EQ(cnpjDaLinhaDestinatario(comTodas[0]), "<todos>");
    // The CNPJ is taken from after the final separator, so "ALFA | FILIAL LTDA | 11222333000181"
    // still gives kA.
    EXPECT_EQ(cnpjDaLinhaDestinatario(comTodas[2]), kA);
    EXPECT_EQ(cnpjDaLinhaDestinatario("Nenhum certificado digital configurado!"), "");
}

TEST_F(TabelaCertificadosTeste, SelectsTheCompanysCertificateElseTheDefaultCompanys) {
    // In these tests LibSSL 9 makes the number a file path, and the applied certificate's third
    // field comes out true.
    config.Certificados.LibSSL = 9;
    config.Certificados.CNPJ_PADRAO = kPadrao;
    empresa(kA, "ALFA", "/certs/alfa.pfx", "senha alfa");
    empresa(kB, "BETA", "   ", "senha beta");
    empresa(kC, "GAMA", std::nullopt);
    empresa(kPadrao, "PADRAO", "/certs/padrao.pfx", "senha padrao");
    carrega();

    const CertificadoAplicado alfa{"/certs/alfa.pfx", "senha alfa", true};
    const CertificadoAplicado padrao{"/certs/padrao.pfx", "senha padrao", true};
    // The load itself selects the default company, so `aplicado()` is filled before any
    // `selecionaCertificado` call.
    EXPECT_EQ(tabela.aplicado(), padrao);  // the load applies the default
    const struct {
        const char* cnpj;
        const CertificadoAplicado& esperado;
    } casos[] = {
        {kA, alfa},
        {"", padrao},
        {kB, padrao},                // blank identity
        {kC, padrao},                // no keys at all
        {"99999999000191", padrao},  // not an own company
        {"11222333", padrao},        // only an exact CNPJ matches
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cnpj);
        // Every case succeeds: any CNPJ without a usable number of its own, including blanks,
        // partial CNPJs and strangers, falls back to the default company.
        EXPECT_TRUE(tabela.selecionaCertificado(caso.cnpj));
        EXPECT_EQ(tabela.aplicado(), caso.esperado);
    }
}

TEST_F(TabelaCertificadosTeste, WithoutADefaultCertificateAFailedSelectionAppliesNone) {
    config.Certificados.LibSSL = 9;
    config.Certificados.CNPJ_PADRAO = kC;
    empresa(kA, "ALFA", "/certs/alfa.pfx", "senha alfa");
    empresa(kB, "BETA", "", "senha beta");
    empresa(kC, "GAMA", std::nullopt);
    carrega();

    // The default company kC has no keys, so the load has nothing to fall back on.
    EXPECT_TRUE(tabela.aplicado().vazio());
    EXPECT_TRUE(tabela.selecionaCertificado(kA));
    // What the previous call applied must not linger.
    EXPECT_FALSE(tabela.selecionaCertificado(kB));
    EXPECT_TRUE(tabela.aplicado().vazio());
    EXPECT_EQ(tabela.aplicado().senha, "");
    EXPECT_FALSE(tabela.selecionaCertificado(""));
    EXPECT_TRUE(tabela.aplicado().vazio());
}

TEST_F(TabelaCertificadosTeste, ADuplicateCompanyWithoutCertificateDoesNotUndoTheOneWithIt) {
    config.Certificados.LibSSL = 9;
    config.Certificados.CNPJ_PADRAO = kC;
    empresa(kA, "ALFA", "/certs/alfa.pfx", "senha alfa");
    // A second company with the same CNPJ and no keys gets an entry of its own, yet selecting kA
    // still finds the one with a certificate.
    config.Empresas.push_back({kA, "ALFA DE NOVO"});
    carrega();
    ASSERT_EQ(tabela.certificados().size(), 2U);
    EXPECT_TRUE(tabela.selecionaCertificado(kA));
    EXPECT_EQ(tabela.aplicado(), (CertificadoAplicado{"/certs/alfa.pfx", "senha alfa", true}));
}

TEST_F(TabelaCertificadosTeste, BySerialNumberEachCompanyKeepsItsOwnPassword) {
    const auto& pki = pkiTeste();
    // No folder configured: "certificados" beside the programs.
    fs::create_directories(pasta / "certificados");
    fs::copy_file(pki.cliente.pfx, pasta / "certificados" / "cliente.pfx");
    fs::copy_file(pki.clienteEstranho.pfx, pasta / "certificados" / "outro.pfx");
    config.Certificados.CNPJ_PADRAO = kA;
    // Both companies name the same serial; only ALFA has that certificate's real password.
    empresa(kA, "ALFA", pki.cliente.serial, pki.cliente.senha);
    empresa(kB, "BETA", pki.cliente.serial, "senha da beta");
    carrega();

    EXPECT_TRUE(tabela.selecionaCertificado(kB));
    // The serial form applies the number as given, with the third field false.
    EXPECT_EQ(tabela.aplicado(), (CertificadoAplicado{pki.cliente.serial, "senha da beta", false}));
    try {
        tabela.abreAplicado();
        ADD_FAILURE() << "abriu com a senha da outra empresa";
    } catch (const ErroCertificado& e) {
        // No file in the folder opens with BETA's password, so the lookup finds no matching file,
        // and the error text must not reveal the password.
        EXPECT_EQ(e.motivo(), ErroCertificado::Motivo::ArquivoAusente);
        EXPECT_THAT(e.what(), Not(HasSubstr("senha da beta")));
    }

    EXPECT_TRUE(tabela.selecionaCertificado(kA));
    EXPECT_EQ(tabela.aplicado(),
              (CertificadoAplicado{pki.cliente.serial, pki.cliente.senha, false}));
    const CertificadoPkcs12 aberto = tabela.abreAplicado();
    EXPECT_EQ(aberto.cnpj, pki.cliente.cnpj);
    EXPECT_FALSE(aberto.identidade.chavePrivadaPem.empty());
}

TEST_F(TabelaCertificadosTeste, WithLibSsl9TheIdentityIsTheFileItself) {
    const auto& pki = pkiTeste();
    config.Certificados.LibSSL = 9;
    config.Certificados.CNPJ_PADRAO = kA;
    empresa(kA, "ALFA", pki.clienteLegado.pfx.string(), pki.clienteLegado.senha);
    carrega();
    EXPECT_EQ(tabela.aplicado(),
              (CertificadoAplicado{pki.clienteLegado.pfx.string(), pki.clienteLegado.senha, true}));
    // The opened certificate's serial confirms that the configured file itself was read.
    EXPECT_EQ(tabela.abreAplicado().serial, pki.clienteLegado.serial);
    // Without a selection there is nothing to open.
    EXPECT_THROW(abreCertificado(CertificadoAplicado{}, pasta.caminho()), ErroCertificado);
}

TEST_F(TabelaCertificadosTeste, TheCertificateFolderFollowsTheSettings) {
    const fs::path programa = "/opt/fiscora";
    const struct {
        const char* configurada;
        fs::path esperada;
    } casos[] = {
        {"", programa / "certificados"},
        {"  ", programa / "certificados"},
        {"certs", programa / "certs"},
        {"/srv/certs", "/srv/certs"},
    };
    for (const auto& caso : casos) {
        ConfigCertificados c;
        c.PastaCertificados = caso.configurada;
        // A blank setting counts as empty, a relative one is joined to the program folder, and an
        // absolute one is used as given.
        EXPECT_EQ(pastaCertificados(c, programa), caso.esperada) << caso.configurada;
    }
}

TEST_F(TabelaCertificadosTeste, ReadsEachCertificateAndWarnsAboutThoseThatCannotBeUsed) {
    const auto& pki = pkiTeste();
    config.Certificados.LibSSL = 9;
    config.Certificados.CNPJ_PADRAO = kA;
    // The configured date on the entry is left as it is; the certificate's own end of validity is
    // kept separately in `Certificado`.
    empresa(kA, "ALFA", pki.cliente.pfx.string(), pki.cliente.senha, "01/02/2030");
    empresa(kB, "BETA", pki.clienteVencido.pfx.string(), pki.clienteVencido.senha);
    empresa(kC, "GAMA", pki.cliente.pfx.string(), "senha-errada-gama");
    empresa(kPadrao, "DELTA", (pasta / "sumiu.pfx").string(), "x");
    // A company with no keys is not counted among the invalid ones, so the three are BETA
    // (expired), GAMA (wrong password) and DELTA (missing file).
    empresa("12ABC34501DE35", "NOVA", std::nullopt);  // none configured: not counted
    carrega();

    const TCerts& alfa = entrada(kA);
    ASSERT_TRUE(alfa.Certificado.has_value()) << alfa.FalhaCertificado;
    EXPECT_EQ(alfa.Validade, 2030y / 2 / 1);  // as configured, untouched
    EXPECT_EQ(alfa.Certificado->cnpj, pki.cliente.cnpj);
    EXPECT_EQ(alfa.Certificado->serial, pki.cliente.serial);
    EXPECT_EQ(alfa.Certificado->arquivo, pki.cliente.pfx);
    const CertificadoPkcs12 aberto = abrePkcs12(pki.cliente.pfx, pki.cliente.senha);
    EXPECT_EQ(alfa.Certificado->validade, aberto.dataFim);
    EXPECT_EQ(alfa.Certificado->fimValidade, aberto.fimValidade);

    const TCerts& beta = entrada(kB);
    ASSERT_TRUE(beta.Certificado.has_value());
    // An expired certificate is still read and stored; it counts as invalid only by its end date
    // compared with the load time.
    EXPECT_EQ(beta.Certificado->fimValidade, std::chrono::sys_days{2021y / 1 / 1});
    EXPECT_THAT(entrada(kC).FalhaCertificado, HasSubstr("Senha incorreta"));
    // The failure text must name the cause without echoing the wrong password.
    EXPECT_THAT(entrada(kC).FalhaCertificado, Not(HasSubstr("senha-errada-gama")));
    EXPECT_FALSE(entrada(kC).Certificado.has_value());
    EXPECT_THAT(entrada(kPadrao).FalhaCertificado, HasSubstr("não encontrado"));

    // ALFA's certificate is valid, so the "no valid certificate" warning stays off even though
    // three others fail.
    EXPECT_EQ(mensagem(kMsgSemCertificado), "");
    EXPECT_THAT(mensagem(kMsgCertificadoVencido),
                HasSubstr("Há [3] certificado(s) digital(is) expirado(s)/inválido(s)."));
}

TEST_F(TabelaCertificadosTeste, WarnsWhenNoCertificateIsValidAndClearsTheWarningsWhenAllAre) {
    const auto& pki = pkiTeste();
    config.Certificados.LibSSL = 9;
    config.Certificados.CNPJ_PADRAO = kA;
    empresa(kA, "ALFA", pki.cliente.pfx.string(), pki.cliente.senha);
    empresa(kB, "BETA", pki.clienteVencido.pfx.string(), pki.clienteVencido.senha);

    // Mid-2020 the expired one was valid and the other not yet issued.
    carrega(std::chrono::sys_days{2020y / 6 / 1});
    EXPECT_EQ(mensagem(kMsgSemCertificado), "");
    EXPECT_THAT(mensagem(kMsgCertificadoVencido), HasSubstr("[1]"));

    // By 2099 both have expired: the count becomes [2] and, with none valid, the "no valid
    // certificate" warning appears.
    carrega(std::chrono::sys_days{2099y / 1 / 1});
    EXPECT_THAT(mensagem(kMsgSemCertificado), HasSubstr("Nenhum certificado digital válido"));
    EXPECT_THAT(mensagem(kMsgCertificadoVencido), HasSubstr("[2]"));

    config.Empresas.pop_back();
    // Reloading with only the valid company clears both warnings, so each load resets the messages
    // rather than adding to them.
    carrega();
    EXPECT_EQ(mensagem(kMsgSemCertificado), "");
    EXPECT_EQ(mensagem(kMsgCertificadoVencido), "");
}

TEST_F(TabelaCertificadosTeste, ADamagedStoredPasswordSpoilsOnlyItsOwnEntry) {
    const auto& pki = pkiTeste();
    config.Certificados.LibSSL = 9;
    config.Certificados.CNPJ_PADRAO = kA;
    empresa(kA, "ALFA", pki.cliente.pfx.string(), pki.cliente.senha);
    config.Empresas.push_back({kB, "BETA"});
    ini += std::string(kB) + "_C=" + pki.cliente.pfx.string() + "\n";
    // BETA's password is encoded with a different key, so decoding it with the settings key fails.
    ini += std::string(kB) + "_P=" + segredoParaIni(codifica("x", "outraCh")) + "\n";
    carrega();

    ASSERT_EQ(tabela.certificados().size(), 2U);
    EXPECT_TRUE(entrada(kA).Certificado.has_value());
    EXPECT_EQ(entrada(kB).Senha, "");
    // The failure names the damaged key, kB followed by "_P", and the password is left empty while
    // the other fields load.
    EXPECT_THAT(entrada(kB).FalhaCertificado, HasSubstr(std::string(kB) + "_P"));
    EXPECT_THAT(mensagem(kMsgCertificadoVencido), HasSubstr("[1]"));
    // The default company ALFA is still applied at load despite BETA's damaged entry.
    EXPECT_EQ(tabela.aplicado().numero, pki.cliente.pfx.string());
}

}  // namespace
}  // namespace fiscora
