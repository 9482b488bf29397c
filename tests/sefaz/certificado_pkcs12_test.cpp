/*
 * Tests the PKCS#12 reader against files from the shared test PKI and against certificates built
 * on the spot. abrePkcs12 must open modern, legacy-cipher, alphanumeric-CNPJ and expired files
 * alike. From each it must return the CNPJ, serial, names, PEM identity and validity the file
 * holds. Each refused file must raise ErroCertificado with a reason, and its message names the
 * file but never a password. Opening a legacy file must leave OpenSSL's process-wide default
 * library context and providers as they were. cnpjDoCertificado, mesmoSerial and
 * procuraPkcs12PorSerial are checked on their own, the last over a temporary folder of mixed
 * files.
 */
#include "sefaz/certificado_pkcs12.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/datas.h"
#include "core/posse_c.h"
#include "support/servidores/pki_teste.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using teste::CertificadoTeste;
using teste::pkiTeste;
using ::testing::HasSubstr;
using ::testing::Not;
using Motivo = ErroCertificado::Motivo;

// Binary mode keeps the bytes untranslated, so the result compares exactly with the PEM text the
// reader produces.
std::string leArquivo(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The expired case still opens and yields every field; only valido turns false, so opening never
// depends on the date.
TEST(CertificadoPkcs12, OpensModernLegacyAndAlphanumericFilesAndReadsWhatTheyHold) {
    const auto& pki = pkiTeste();
    const struct {
        const char* nome;
        const CertificadoTeste& c;
        const char* razao;
        bool validoHoje;
    } casos[] = {
        {"modern", pki.cliente, "EMPRESA TESTE LTDA", true},
        {"legacy RC2/3DES", pki.clienteLegado, "EMPRESA LEGADA LTDA", true},
        {"alphanumeric CNPJ", pki.clienteAlfanumerico, "EMPRESA NOVA LTDA", true},
        {"expired", pki.clienteVencido, "EMPRESA VENCIDA LTDA", false},
    };
    // Taken once so every case is judged against the same instant.
    const auto agora = std::chrono::system_clock::now();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const CertificadoPkcs12 cert = abrePkcs12(caso.c.pfx, caso.c.senha);
        EXPECT_EQ(cert.cnpj, caso.c.cnpj);
        EXPECT_EQ(cert.serial, caso.c.serial);
        // The common name is expected as the company name, a colon and the CNPJ, e.g. "EMPRESA
        // TESTE LTDA:" followed by the case's CNPJ.
        EXPECT_EQ(cert.nomeComum, std::string(caso.razao) + ":" + caso.c.cnpj);
        EXPECT_THAT(cert.emissor, HasSubstr("CN=AC Fiscora Teste"));
        EXPECT_EQ(cert.identidade.certificadoPem, leArquivo(caso.c.certPem));
        EXPECT_EQ(cert.identidade.chavePrivadaPem, leArquivo(caso.c.chavePem));
        // The chain must equal the test CA's PEM file byte for byte.
        EXPECT_EQ(cert.identidade.cadeiaPem, leArquivo(pki.caPem));
        EXPECT_EQ(cert.valido(agora), caso.validoHoje);
        // dataFim must equal diaLocal of fimValidade, so the day and the instant cannot disagree.
        EXPECT_EQ(cert.dataFim, diaLocal(cert.fimValidade));
    }
}

// The expired certificate runs from 2020-01-01 to 2021-01-01 at midnight; sys_days counts in UTC,
// so these instants compare to the second with no time-zone effect.
TEST(CertificadoPkcs12, ReadsTheValidityPeriodToTheSecond) {
    const auto& c = pkiTeste().clienteVencido;
    const CertificadoPkcs12 cert = abrePkcs12(c.pfx, c.senha);
    using std::chrono::sys_days;
    EXPECT_EQ(cert.inicioValidade, sys_days{2020y / 1 / 1});
    EXPECT_EQ(cert.fimValidade, sys_days{2021y / 1 / 1});
    // dataInicio goes through diaLocal on both sides, so the expectation holds in whatever local
    // zone the test runs.
    EXPECT_EQ(cert.dataInicio, diaLocal(sys_days{2020y / 1 / 1}));
    // A day before the start is outside the period and a date mid-period inside it.
    EXPECT_FALSE(cert.valido(sys_days{2019y / 12 / 31}));
    EXPECT_TRUE(cert.valido(sys_days{2020y / 6 / 1}));
}

// Every case must throw ErroCertificado with the given reason; its message must name the file and
// contain neither the wrong password tried nor the real one of the client file.
TEST(CertificadoPkcs12, SaysWhyAFileDoesNotOpenWithoutShowingThePassword) {
    const auto& pki = pkiTeste();
    const teste::PastaTemporaria pasta;
    const std::string bytes = leArquivo(pki.cliente.pfx);
    // The first half of a valid PFX is a truncated structure, so it must count as not PKCS#12
    // rather than as a wrong password.
    const fs::path cortado = pasta.escreve("cortado.pfx", bytes.substr(0, bytes.size() / 2));
    const struct {
        const char* nome;
        fs::path arquivo;
        std::string senha;
        Motivo motivo;
    } casos[] = {
        {"wrong password", pki.cliente.pfx, "senha-errada-123", Motivo::SenhaIncorreta},
        {"wrong password, legacy", pki.clienteLegado.pfx, "senha-errada-123",
         Motivo::SenhaIncorreta},
        {"empty password", pki.cliente.pfx, "", Motivo::SenhaIncorreta},
        {"missing file", pasta / "nao-existe.pfx", "senha-errada-123", Motivo::ArquivoAusente},
        {"a folder", pasta.caminho(), "senha-errada-123", Motivo::NaoEhPkcs12},
        {"a PEM certificate", pki.cliente.certPem, "senha-errada-123", Motivo::NaoEhPkcs12},
        {"cut short", cortado, "senha-errada-123", Motivo::NaoEhPkcs12},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A return means the file opened, which no case allows; ADD_FAILURE records it and the
        // loop goes on. Any exception other than ErroCertificado escapes and fails the whole test.
        try {
            abrePkcs12(caso.arquivo, caso.senha);
            ADD_FAILURE() << "abriu";
        } catch (const ErroCertificado& e) {
            EXPECT_EQ(e.motivo(), caso.motivo) << e.what();
            EXPECT_THAT(e.what(), HasSubstr(caso.arquivo.filename().string()));
            EXPECT_THAT(e.what(), Not(HasSubstr("senha-errada-123")));
            // Also rules out the correct client password showing up in any message, including the
            // cases that open the client file.
            EXPECT_THAT(e.what(), Not(HasSubstr(pki.cliente.senha)));
        }
    }
}

TEST(CertificadoPkcs12, LegacyFilesLeaveTheProcessLibraryContextAsItWas) {
    // With nullptr, OSSL_LIB_CTX_set0_default changes nothing and returns the current default
    // context, so it serves as a getter before and after the open.
    const OSSL_LIB_CTX* antes = OSSL_LIB_CTX_set0_default(nullptr);
    const auto& c = pkiTeste().clienteLegado;
    EXPECT_EQ(abrePkcs12(c.pfx, c.senha).serial, c.serial);

    // After a legacy file the default context must be the same object, the legacy provider must
    // not be available in it, and RC2 must not be fetchable from it, so legacy algorithms stay out
    // of the rest of the process.
    EXPECT_EQ(OSSL_LIB_CTX_set0_default(nullptr), antes);
    EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "legacy"), 0);
    const Posse<EVP_CIPHER, EVP_CIPHER_free> rc2(EVP_CIPHER_fetch(nullptr, "RC2-40-CBC", nullptr));
    EXPECT_EQ(rc2, nullptr);
}

// A self-signed certificate with the given CN and, when given,
// subjectAltName in openssl's config syntax.
std::string certificadoPem(const std::string& cn, const char* nomesAlternativos) {
    // A fresh P-256 key per call both carries the public key and signs, which makes the
    // certificate self-signed.
    const Posse<EVP_PKEY, EVP_PKEY_free> chave(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    const Posse<X509, X509_free> posseX(X509_new());
    X509* x = posseX.get();
    // Version value 2 is X.509 v3, which the subjectAltName extension needs.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 7);
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    // Valid from now for 3600 seconds; the CNPJ tests never look at the dates.
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, chave.get());
    X509_NAME* nome = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(cn.c_str()),  // NOLINT
                               -1, -1, 0);
    // Issuer equals subject because the certificate signs itself.
    X509_set_issuer_name(x, nome);
    if (nomesAlternativos != nullptr) {
        const Posse<X509_EXTENSION, X509_EXTENSION_free> ext(
            X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, nomesAlternativos));
        EXPECT_NE(ext, nullptr);
        X509_add_ext(x, ext.get(), -1);
    }
    // Signed last, after every field is set, since the signature covers them all.
    X509_sign(x, chave.get(), EVP_sha256());
    const Posse<BIO, BIO_free> bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), x);
    char* dados = nullptr;
    // The pointer refers into the BIO's own buffer; the returned string is built from it before
    // bio is freed at scope exit.
    const long tamanho = BIO_get_mem_data(bio.get(), &dados);
    return {dados, static_cast<std::size_t>(tamanho)};
}

// The CNPJ comes from the otherName with OID 2.16.76.1.3.3 when it holds a well-formed CNPJ, else
// from the text after the last colon of the common name, trimmed and upper-cased. That text must
// be exactly 14 characters; letters may appear before the last two, as in 12ABC34501DE35, but not
// in them. Thirteen characters or trailing words give an empty result, and other OIDs or DNS names
// are ignored.
TEST(CertificadoPkcs12, FindsTheCnpjInTheOtherNameElseAtTheEndOfTheCommonName) {
    const struct {
        const char* cn;
        const char* san;
        const char* cnpj;
    } casos[] = {
        {"EMPRESA LTDA:11222333000181", nullptr, "11222333000181"},
        {"EMPRESA: FILIAL:12abc34501de35", nullptr, "12ABC34501DE35"},
        {"EMPRESA LTDA: 11222333000181 ", nullptr, "11222333000181"},
        {"EMPRESA LTDA", nullptr, ""},
        {"EMPRESA LTDA:1122233300018", nullptr, ""},
        {"EMPRESA LTDA:11222333000181 FILIAL", nullptr, ""},
        {"EMPRESA LTDA:112223330001AB", nullptr, ""},  // check digits are digits
        {"EMPRESA LTDA:11222333000181", "otherName:2.16.76.1.3.3;UTF8:33444555000181",
         "33444555000181"},
        {"EMPRESA LTDA", "otherName:2.16.76.1.3.3;OCTETSTRING:12ABC34501DE35", "12ABC34501DE35"},
        // The CPF block of an e-CPF is not a CNPJ; garbage in the CNPJ slot falls back.
        {"EMPRESA LTDA:11222333000181",
         "otherName:2.16.76.1.3.1;PRINTABLESTRING:010119801234567890100000000000000000000000000",
         "11222333000181"},
        {"EMPRESA LTDA:11222333000181", "otherName:2.16.76.1.3.3;UTF8:XX", "11222333000181"},
        {"EMPRESA LTDA:11222333000181", "DNS:empresa.example", "11222333000181"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.cn) + " / " + (caso.san ? caso.san : "-"));
        EXPECT_EQ(cnpjDoCertificado(certificadoPem(caso.cn, caso.san)), caso.cnpj);
    }
    // Input that is not a PEM certificate gives an empty CNPJ instead of an exception.
    EXPECT_EQ(cnpjDoCertificado("nao e um certificado"), "");
}

// Serials compare as hex values: case, colons, spaces, hyphens and leading zeros are ignored, so
// "0A1B" equals "a1b". Empty, non-hex and zero serials never match, not even themselves.
TEST(CertificadoPkcs12, ComparesSerialNumbersByValue) {
    const struct {
        const char* a;
        const char* b;
        bool igual;
    } casos[] = {
        {"0A1B", "a1b", true},   {"0a:1b", "A1B", true}, {"00 A1 B2", "a1-b2", true},
        {"A1B2", "A1B3", false}, {"", "", false},        {"XYZ", "XYZ", false},
        {"0", "00", false},  // zero is no serial anyone configures
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(mesmoSerial(caso.a, caso.b), caso.igual) << caso.a << " / " << caso.b;
    }
}

// The search looks only at the folder's own entries, accepts .pfx and .p12 in either case, passes
// over files that do not open with the given password or are not PKCS#12 without throwing, and
// returns nothing for a folder that does not exist.
TEST(CertificadoPkcs12, FindsTheFileOfASerialNumberAmongFilesWithOtherPasswords) {
    const auto& pki = pkiTeste();
    const teste::PastaTemporaria pasta;
    fs::copy_file(pki.cliente.pfx, pasta / "a-cliente.pfx");
    fs::copy_file(pki.clienteEstranho.pfx, pasta / "b-estranho.PFX");
    fs::copy_file(pki.clienteAlfanumerico.pfx, pasta / "c-alfa.P12");
    pasta.escreve("d-lixo.pfx", "isto nao e um pfx");
    // The client PFX's bytes under a .txt name; the subfolder below holds a legacy file that the
    // search must not reach.
    pasta.escreve("e-nota.txt", leArquivo(pki.cliente.pfx));
    fs::create_directories(pasta / "sub");
    fs::copy_file(pki.clienteLegado.pfx, pasta / "sub" / "legado.pfx");

    // Serials as people copy them from a certificate viewer.
    std::string serialComEspacos;
    // Splits the serial into pairs, each followed by a space, e.g. "0A1B" becomes "0A 1B ".
    for (std::size_t i = 0; i < pki.cliente.serial.size(); i += 2) {
        serialComEspacos += pki.cliente.serial.substr(i, 2) + " ";
    }
    const struct {
        const char* nome;
        std::string serial;
        std::string senha;
        const char* arquivo;  // nullptr: none
    } casos[] = {
        {"spaced lower case", serialComEspacos, pki.cliente.senha, "a-cliente.pfx"},
        {"upper-case extension", pki.clienteEstranho.serial, pki.clienteEstranho.senha,
         "b-estranho.PFX"},
        {".P12", pki.clienteAlfanumerico.serial, pki.clienteAlfanumerico.senha, "c-alfa.P12"},
        {"right serial, other password", pki.cliente.serial, pki.clienteEstranho.senha, nullptr},
        {"only in a subfolder", pki.clienteLegado.serial, pki.clienteLegado.senha, nullptr},
        {"no serial", "", pki.cliente.senha, nullptr},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const auto achado = procuraPkcs12PorSerial(pasta.caminho(), caso.serial, caso.senha);
        if (caso.arquivo == nullptr) {
            EXPECT_FALSE(achado.has_value());
        } else {
            ASSERT_TRUE(achado.has_value());
            EXPECT_EQ(achado->arquivo.filename(), caso.arquivo);
            // Compared by value, since the found certificate's serial is in its own form, not the
            // spaced input.
            EXPECT_TRUE(mesmoSerial(achado->certificado.serial, caso.serial));
        }
    }
    // A folder that does not exist gives an empty result rather than an exception.
    EXPECT_FALSE(procuraPkcs12PorSerial(pasta / "nao-existe", pki.cliente.serial, pki.cliente.senha)
                     .has_value());
}

}  // namespace
}  // namespace fiscora
