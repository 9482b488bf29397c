/*
 * Opens PKCS#12 certificate files and turns what they hold into text: the certificate, its chain
 * and the private key as PEM, plus the holder's CNPJ, subject CN, issuer, serial and validity. A
 * file is checked on disk first, then parsed by le in the thread's current OpenSSL library
 * context. Only when that fails as Ilegivel does abrePkcs12 retry once inside ContextoLegado,
 * which adds the legacy provider for the length of the retry. OpenSSL objects are held by Posse
 * and freed before returning, and the error queue is drained after each use. A folder search opens
 * each candidate file with the same password and compares serials by normalized value.
 */
#include "certificado_pkcs12.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

#include "core/datas.h"
#include "core/posse_c.h"

namespace fiscora {
namespace {

namespace fs = std::filesystem;
using Motivo = ErroCertificado::Motivo;

// A PKCS#12 with a key and a few certificates is a few kilobytes.
constexpr std::uintmax_t kTamanhoMaximoPkcs12 = std::uintmax_t{4} * 1024 * 1024;

// ICP-Brasil: the holder company's CNPJ in subjectAltName.
constexpr const char* kOidCnpj = "2.16.76.1.3.3";

// OPENSSL_free is a macro and a stack frees its certificates along with
// itself: named here for Posse.
void liberaOpenssl(unsigned char* p) {
    OPENSSL_free(p);
}
void liberaTextoOpenssl(char* p) {
    OPENSSL_free(p);
}
void liberaPilhaX509(STACK_OF(X509) * s) {
    sk_X509_pop_free(s, X509_free);
}

// What OpenSSL said last, for error texts; the queue is left empty so that
// later TLS work on this thread does not read our leftovers.
std::string erroOpenssl() {
    std::string texto;
    unsigned long codigo = 0;
    // Each call pops one code. The loop runs until the queue is empty and keeps the reason of the
    // last code that has one, so an earlier reason is overwritten.
    while ((codigo = ERR_get_error()) != 0) {
        if (const char* razao = ERR_reason_error_string(codigo)) texto = razao;
    }
    return texto;
}

std::string textoDoBio(BIO* bio) {
    char* dados = nullptr;
    // BIO_get_mem_data points into the BIO's own buffer, so the bytes are copied into the string
    // before the caller frees the BIO.
    const long tamanho = BIO_get_mem_data(bio, &dados);
    if (tamanho <= 0 || dados == nullptr) return {};
    return {dados, static_cast<std::size_t>(tamanho)};
}

std::string pemDoCertificado(X509* cert) {
    Posse<BIO, BIO_free> bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1) return {};
    return textoDoBio(bio.get());
}

std::string pemDaChave(EVP_PKEY* chave) {
    Posse<BIO, BIO_free> bio(BIO_new(BIO_s_secmem()));
    // A secure-heap BIO is tried first for the private key; when it cannot be made, an ordinary
    // memory BIO is used.
    if (!bio) bio.reset(BIO_new(BIO_s_mem()));
    if (!bio ||
        PEM_write_bio_PrivateKey(bio.get(), chave, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        return {};
    }
    return textoDoBio(bio.get());
}

std::string utf8(const ASN1_STRING* s) {
    if (s == nullptr) return {};
    unsigned char* bruta = nullptr;
    // ASN1_STRING_to_UTF8 allocates the output and returns its length, or a negative value. The
    // buffer goes to Posse before the check, so it is freed on both paths.
    const int tamanho = ASN1_STRING_to_UTF8(&bruta, s);
    const Posse<unsigned char, liberaOpenssl> saida(bruta);
    if (tamanho < 0 || !saida) return {};
    return {reinterpret_cast<const char*>(saida.get()),  // NOLINT
            static_cast<std::size_t>(tamanho)};
}

std::string nomeComumDe(const X509_NAME* nome) {
    // Searching from -1 finds the first CN entry only; a subject without one gives an empty
    // string.
    const int i = X509_NAME_get_index_by_NID(nome, NID_commonName, -1);
    if (i < 0) return {};
    return utf8(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i)));
}

std::string nomeEmUmaLinha(const X509_NAME* nome) {
    Posse<BIO, BIO_free> bio(BIO_new(BIO_s_mem()));
    if (!bio) return {};
    // RFC 2253 order puts the most specific part (the CN) first. Clearing ESC_MSB keeps bytes
    // above 127 as UTF-8 instead of escaping them, so accented names stay readable.
    X509_NAME_print_ex(bio.get(), nome, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    return textoDoBio(bio.get());
}

std::string serialDe(const X509* cert) {
    // The serial goes through a BIGNUM so that BN_bn2hex gives upper-case hex without separators.
    // An empty result means a conversion failed.
    Posse<BIGNUM, BN_free> bn(ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr));
    if (!bn) return {};
    const Posse<char, liberaTextoOpenssl> hex(BN_bn2hex(bn.get()));
    if (!hex) return {};
    return hex.get();
}

std::chrono::sys_seconds instanteDe(const ASN1_TIME* tempo) {
    std::tm tm{};
    // A null or unreadable time gives the zero time point, not an error.
    if (tempo == nullptr || ASN1_TIME_to_tm(tempo, &tm) != 1) return {};
    using namespace std::chrono;
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
    const sys_days dia{year{tm.tm_year + 1900} / month{static_cast<unsigned>(tm.tm_mon + 1)} /
                       day{static_cast<unsigned>(tm.tm_mday)}};
    return dia + hours{tm.tm_hour} + minutes{tm.tm_min} + seconds{tm.tm_sec};
}

// A CNPJ as text: twelve letters or digits and two check digits (letters
// since the alphanumeric CNPJ). Upper-cased; empty when it is not one.
std::string comoCnpj(std::string_view texto) {
    // Leading blanks are skipped and only the next 14 characters are examined, so anything after
    // them is ignored here. "  11222333000181 x" gives "11222333000181"; "1122233300018A" is
    // refused because positions 12 and 13 must be digits.
    const auto inicio = texto.find_first_not_of(" \t");
    if (inicio == std::string_view::npos) return {};
    texto.remove_prefix(inicio);
    if (texto.size() < 14) return {};
    std::string cnpj(texto.substr(0, 14));
    for (std::size_t i = 0; i < cnpj.size(); ++i) {
        const auto c = static_cast<unsigned char>(cnpj[i]);
        const bool digito = std::isdigit(c) != 0;
        if (i >= 12 ? !digito : !(digito || std::isalpha(c) != 0)) return {};
        // Letters are upper-cased, so lower- and upper-case forms give the same CNPJ.
        cnpj[i] = static_cast<char>(std::toupper(c));
    }
    return cnpj;
}

std::string cnpjDoOtherName(X509* cert) {
    Posse<GENERAL_NAMES, GENERAL_NAMES_free> nomes(static_cast<GENERAL_NAMES*>(
        X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
    if (!nomes) return {};
    // The 1 makes OBJ_txt2obj accept only the dotted numeric form, not a short or long name.
    Posse<ASN1_OBJECT, ASN1_OBJECT_free> oid(OBJ_txt2obj(kOidCnpj, 1));
    if (!oid) return {};
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes.get()); ++i) {
        const GENERAL_NAME* nome = sk_GENERAL_NAME_value(nomes.get(), i);
        if (nome->type != GEN_OTHERNAME || nome->d.otherName == nullptr) continue;
        const OTHERNAME* outro = nome->d.otherName;
        if (OBJ_cmp(outro->type_id, oid.get()) != 0 || outro->value == nullptr) continue;
        // Issuers write it as OCTET STRING or as one of the text types.
        switch (outro->value->type) {
            case V_ASN1_OCTET_STRING:
            case V_ASN1_PRINTABLESTRING:
            case V_ASN1_UTF8STRING:
            case V_ASN1_IA5STRING:
            case V_ASN1_VISIBLESTRING: {
                const ASN1_STRING* s = outro->value->value.asn1_string;
                const std::string_view bruto(
                    reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),  // NOLINT
                    static_cast<std::size_t>(ASN1_STRING_length(s)));
                // The first entry with the OID whose text reads as a CNPJ wins. An entry with the
                // OID but bad text does not stop the search.
                if (std::string cnpj = comoCnpj(bruto); !cnpj.empty()) return cnpj;
                break;
            }
            default:
                break;
        }
    }
    return {};
}

std::string cnpjDe(X509* cert) {
    if (std::string cnpj = cnpjDoOtherName(cert); !cnpj.empty()) return cnpj;
    const std::string cn = nomeComumDe(X509_get_subject_name(cert));
    // The last colon is used, so a company name that itself contains ':' still leaves only the
    // number. "EMPRESA LTDA:11222333000181" gives "11222333000181".
    const auto doisPontos = cn.rfind(':');
    if (doisPontos == std::string::npos) return {};
    std::string_view resto = std::string_view(cn).substr(doisPontos + 1);
    const auto inicio = resto.find_first_not_of(" \t");
    const auto fim = resto.find_last_not_of(" \t");
    if (inicio == std::string_view::npos) return {};
    // Blanks are trimmed on both sides. Since inicio found a non-blank, fim did too.
    resto = resto.substr(inicio, fim - inicio + 1);
    // Nothing but the number may follow the colon.
    return resto.size() == 14 ? comoCnpj(resto) : std::string{};
}

// A library context of our own with the legacy provider beside the default
// one, made the current thread's default while a file with old ciphers is
// read, and put back (and freed) right after. Nothing else in the process
// sees it.
class ContextoLegado {
public:
    // Each step needs the one before. If the context or either provider cannot be made, the thread
    // default is not touched and ativo() stays false.
    ContextoLegado() : ctx_(OSSL_LIB_CTX_new()) {
        if (ctx_) {
            padrao_.reset(OSSL_PROVIDER_load(ctx_.get(), "default"));
            legado_.reset(OSSL_PROVIDER_load(ctx_.get(), "legacy"));
        }
        if (padrao_ && legado_) {
            // set0_default returns the previous default, or null on failure. Only a non-null
            // return counts as switched, and that pointer is what the destructor puts back.
            anterior_ = OSSL_LIB_CTX_set0_default(ctx_.get());
            ativo_ = anterior_ != nullptr;
        }
    }
    // The default is put back before the providers and the context go (the
    // members, in reverse order).
    ~ContextoLegado() {
        if (ativo_) OSSL_LIB_CTX_set0_default(anterior_);
    }
    ContextoLegado(const ContextoLegado&) = delete;
    ContextoLegado& operator=(const ContextoLegado&) = delete;

    bool ativo() const { return ativo_; }

private:
    Posse<OSSL_LIB_CTX, OSSL_LIB_CTX_free> ctx_;
    Posse<OSSL_PROVIDER, OSSL_PROVIDER_unload> padrao_;
    Posse<OSSL_PROVIDER, OSSL_PROVIDER_unload> legado_;
    OSSL_LIB_CTX* anterior_ = nullptr;  // the thread's default, not ours
    bool ativo_ = false;
};

// One reading in the thread's current library context. Everything made in
// that context is turned into text and freed before returning.
CertificadoPkcs12 le(std::string_view bytes, const std::string& senha, const std::string& origem) {
    // Stale codes are cleared first, so the reasons reported below come from this reading only.
    ERR_clear_error();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());  // NOLINT
    Posse<PKCS12, PKCS12_free> p12(d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size())));
    if (!p12) {
        // The queue is drained even where its reason is not put into the message.
        erroOpenssl();
        throw ErroCertificado(
            Motivo::NaoEhPkcs12,
            "O arquivo " + origem + " não é um certificado PKCS#12 (PFX) válido.");
    }
    // The MAC tells a wrong password apart from a cipher we cannot handle.
    if (PKCS12_mac_present(p12.get()) == 1) {
        // PKCS#12 tells a null password from an empty one, so an empty password is tried both
        // ways. A non-empty one is passed with its length. Files without a MAC skip this check.
        const bool confere = senha.empty() ? (PKCS12_verify_mac(p12.get(), nullptr, 0) == 1 ||
                                              PKCS12_verify_mac(p12.get(), "", 0) == 1)
                                           : PKCS12_verify_mac(p12.get(), senha.c_str(),
                                                               static_cast<int>(senha.size())) == 1;
        if (!confere) {
            erroOpenssl();
            throw ErroCertificado(Motivo::SenhaIncorreta,
                                  "Senha incorreta para o certificado " + origem + ".");
        }
    }
    EVP_PKEY* chaveBruta = nullptr;
    X509* certBruto = nullptr;
    STACK_OF(X509)* cadeiaBruta = nullptr;
    // The outputs are owned right after the call, before ok is checked, so whatever PKCS12_parse
    // filled in is freed when an exception follows.
    const int ok = PKCS12_parse(p12.get(), senha.c_str(), &chaveBruta, &certBruto, &cadeiaBruta);
    Posse<EVP_PKEY, EVP_PKEY_free> chave(chaveBruta);
    Posse<X509, X509_free> cert(certBruto);
    Posse<STACK_OF(X509), liberaPilhaX509> cadeia(cadeiaBruta);
    // Ilegivel here is what makes abrePkcs12 retry with the legacy provider.
    if (ok != 1) {
        const std::string razao = erroOpenssl();
        throw ErroCertificado(Motivo::Ilegivel, "O certificado " + origem + " não pôde ser aberto" +
                                                    (razao.empty() ? "" : ": " + razao) + ".");
    }
    if (!chave || !cert) {
        erroOpenssl();
        throw ErroCertificado(Motivo::SemChave, "O certificado " + origem +
                                                    " não contém a chave privada e o "
                                                    "certificado correspondente.");
    }

    CertificadoPkcs12 r;
    r.identidade.certificadoPem = pemDoCertificado(cert.get());
    r.identidade.chavePrivadaPem = pemDaChave(chave.get());
    // Chain certificates are appended one PEM after another. A file with no chain leaves cadeiaPem
    // empty.
    for (int i = 0; cadeia && i < sk_X509_num(cadeia.get()); ++i) {
        r.identidade.cadeiaPem += pemDoCertificado(sk_X509_value(cadeia.get(), i));
    }
    // An empty PEM means writing to a BIO failed. It is reported as Ilegivel, so it also leads to
    // the legacy retry.
    if (r.identidade.certificadoPem.empty() || r.identidade.chavePrivadaPem.empty()) {
        erroOpenssl();
        throw ErroCertificado(Motivo::Ilegivel,
                              "O certificado " + origem + " não pôde ser convertido.");
    }
    // The fields that follow do not fail the reading: an empty CNPJ, CN or serial is kept as it
    // is.
    r.cnpj = cnpjDe(cert.get());
    r.nomeComum = nomeComumDe(X509_get_subject_name(cert.get()));
    r.emissor = nomeEmUmaLinha(X509_get_issuer_name(cert.get()));
    r.serial = serialDe(cert.get());
    r.inicioValidade = instanteDe(X509_get0_notBefore(cert.get()));
    r.fimValidade = instanteDe(X509_get0_notAfter(cert.get()));
    r.dataInicio = diaLocal(r.inicioValidade);
    r.dataFim = diaLocal(r.fimValidade);
    // The queue is emptied on success too, so lookups that failed quietly, such as a missing CN,
    // leave no codes behind.
    erroOpenssl();
    return r;
}

// The copy of the password we hand OpenSSL is wiped when done.
struct SenhaTemporaria {
    std::string texto;
    explicit SenhaTemporaria(std::string_view s) : texto(s) {}
    ~SenhaTemporaria() { OPENSSL_cleanse(texto.data(), texto.size()); }
    SenhaTemporaria(const SenhaTemporaria&) = delete;
    SenhaTemporaria& operator=(const SenhaTemporaria&) = delete;
};

std::string normalizaSerial(std::string_view s) {
    std::string r;
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ' || c == ':' || c == '-' || c == '\t') continue;
        // A character that is neither a separator nor hex makes the whole result empty, which
        // mesmoSerial treats as no match.
        if (std::isxdigit(u) == 0) return {};
        // Zeros are dropped only while nothing has been kept, so "00:0a 1B" becomes "A1B" and
        // "000A0" becomes "A0". A serial of only zeros becomes empty.
        if (r.empty() && c == '0') continue;
        r.push_back(static_cast<char>(std::toupper(u)));
    }
    return r;
}

bool ehPkcs12(const fs::path& arquivo) {
    // The extension is compared case-insensitively: "CERT.PFX" and "a.P12" pass, and a file with
    // no extension does not.
    std::string ext = arquivo.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".pfx" || ext == ".p12";
}

}  // namespace

CertificadoPkcs12 abrePkcs12(std::string_view bytes, std::string_view senha,
                             const std::string& origem) {
    // The copy outlives both readings and is cleansed when abrePkcs12 returns or throws.
    const SenhaTemporaria copia(senha);
    try {
        return le(bytes, copia.texto, origem);
    } catch (const ErroCertificado& e) {
        // Only Ilegivel is retried. A wrong password, a non-PKCS#12 file or a missing key would
        // fail the same way with the legacy provider.
        if (e.motivo() != Motivo::Ilegivel) throw;
    }
    // Legacy ciphers (RC2-40, 3DES) are only in the legacy provider.
    const ContextoLegado legado;
    // When the legacy context could not be set up, the second reading is not attempted.
    if (!legado.ativo()) {
        erroOpenssl();
        throw ErroCertificado(Motivo::Ilegivel,
                              "O certificado " + origem +
                                  " usa cifras antigas e o provedor legado do OpenSSL não está "
                                  "disponível.");
    }
    // The retry reads in the legacy context. Any error it throws, Ilegivel included, goes to the
    // caller.
    return le(bytes, copia.texto, origem);
}

CertificadoPkcs12 abrePkcs12(const fs::path& arquivo, std::string_view senha) {
    std::error_code erro;
    // With an error_code, status does not throw. "No such file" is handled as not found below; any
    // other error, such as permission denied, gets its own message.
    const auto estado = fs::status(arquivo, erro);
    // A folder the user may not enter is not a missing file: a service
    // user without access to the certificates must be told so.
    if (erro && erro != std::errc::no_such_file_or_directory) {
        throw ErroCertificado(Motivo::ArquivoAusente,
                              "O arquivo de certificado não pôde ser lido: " + arquivo.string() +
                                  ": " + erro.message());
    }
    if (erro || !fs::exists(estado)) {
        throw ErroCertificado(Motivo::ArquivoAusente,
                              "Arquivo de certificado não encontrado: " + arquivo.string());
    }
    if (!fs::is_regular_file(estado)) {
        throw ErroCertificado(Motivo::NaoEhPkcs12,
                              "O caminho do certificado não é um arquivo: " + arquivo.string());
    }
    // The size is checked before reading, so an oversized file is never loaded. A size error is
    // reported the same way as a file that is too big.
    const auto tamanho = fs::file_size(arquivo, erro);
    if (erro || tamanho > kTamanhoMaximoPkcs12) {
        throw ErroCertificado(Motivo::NaoEhPkcs12, "O arquivo " + arquivo.string() +
                                                       " não é um certificado PKCS#12 (PFX) "
                                                       "válido.");
    }
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) {
        const std::error_code motivo(errno, std::generic_category());
        throw ErroCertificado(Motivo::ArquivoAusente,
                              "O arquivo de certificado não pôde ser lido: " + arquivo.string() +
                                  ": " + motivo.message());
    }
    const std::string bytes{std::istreambuf_iterator<char>(entrada),
                            std::istreambuf_iterator<char>()};
    // The path's text becomes origem, so error texts name the file.
    return abrePkcs12(bytes, senha, arquivo.string());
}

std::string cnpjDoCertificado(std::string_view certificadoPem) {
    // BIO_new_mem_buf reads the text in place. Only the first certificate in the PEM is read.
    Posse<BIO, BIO_free> bio(
        BIO_new_mem_buf(certificadoPem.data(), static_cast<int>(certificadoPem.size())));
    Posse<X509, X509_free> cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)
                                    : nullptr);
    // A PEM that does not parse gives an empty CNPJ, the same as a certificate without one. The
    // queue is drained either way.
    std::string cnpj = cert ? cnpjDe(cert.get()) : std::string{};
    erroOpenssl();
    return cnpj;
}

bool mesmoSerial(std::string_view a, std::string_view b) {
    const std::string na = normalizaSerial(a);
    // Two serials that both normalize to empty never match, even when they are equal as text.
    return !na.empty() && na == normalizaSerial(b);
}

std::optional<Pkcs12Encontrado> procuraPkcs12PorSerial(const fs::path& pasta,
                                                       std::string_view serial,
                                                       std::string_view senha) {
    // A serial that is empty or not hex returns at once, without opening any file.
    if (normalizaSerial(serial).empty()) return std::nullopt;
    std::error_code erro;
    std::vector<fs::path> arquivos;
    // An error opening or advancing the iterator ends the listing without throwing; the files
    // found so far are still tried.
    for (fs::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro)) {
        std::error_code e2;
        // e2 keeps is_regular_file from throwing. An entry whose type cannot be read is left out.
        if (ehPkcs12(it->path()) && it->is_regular_file(e2)) arquivos.push_back(it->path());
    }
    // Sorting by path fixes which file is chosen when several share the serial: the first in name
    // order wins.
    std::sort(arquivos.begin(), arquivos.end());
    for (const fs::path& arquivo : arquivos) {
        try {
            CertificadoPkcs12 cert = abrePkcs12(arquivo, senha);
            // A file that opens but has another serial is passed over, the same as one that does
            // not open.
            if (mesmoSerial(cert.serial, serial)) return Pkcs12Encontrado{arquivo, std::move(cert)};
        } catch (const ErroCertificado&) {
            // Another company's file, with another password: not this one.
        }
    }
    return std::nullopt;
}

}  // namespace fiscora
