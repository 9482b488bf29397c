#pragma once
// A1 certificates as PKCS#12 files (.pfx / .p12): opened with their password,
// also when written with the legacy ciphers (RC2-40, 3DES) that many of them
// still use, and read for what the program needs to know about them.

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sefaz/identidade_certificado.h"

namespace fiscora {

// Why a certificate could not be opened. The text names the file, never the
// password.
class ErroCertificado : public std::runtime_error {
public:
    enum class Motivo {
        SemCertificado,  // none configured for the company
        ArquivoAusente,  // the file (or, by serial, a matching file) is not there
        NaoEhPkcs12,     // not a PKCS#12 file, or damaged
        SenhaIncorreta,  // the password does not open it
        SemChave,        // no private key or no certificate inside
        Ilegivel,        // its ciphers could not be handled, even the legacy ones
    };
    ErroCertificado(Motivo motivo, const std::string& texto)
        : std::runtime_error(texto), motivo_(motivo) {}
    Motivo motivo() const { return motivo_; }

private:
    Motivo motivo_;
};

struct CertificadoPkcs12 {
    IdentidadeCertificado identidade;
    std::string cnpj;       // the holder's, from the certificate (empty when it names none)
    std::string nomeComum;  // subject CN
    std::string emissor;    // issuer distinguished name, one line (CN first)
    std::string serial;     // serial number, upper-case hex
    std::chrono::sys_seconds inicioValidade{};  // notBefore
    std::chrono::sys_seconds fimValidade{};     // notAfter
    std::chrono::year_month_day dataInicio{};   // notBefore as a local date
    std::chrono::year_month_day dataFim{};      // notAfter as a local date

    bool valido(std::chrono::system_clock::time_point agora) const {
        return agora >= inicioValidade && agora <= fimValidade;
    }
};

// Opens a PKCS#12 file. Throws ErroCertificado.
CertificadoPkcs12 abrePkcs12(const std::filesystem::path& arquivo, std::string_view senha);
// The same from bytes already read; `origem` names them in error texts.
CertificadoPkcs12 abrePkcs12(std::string_view bytes, std::string_view senha,
                             const std::string& origem);

// The holder's CNPJ as an ICP-Brasil certificate carries it: the otherName
// 2.16.76.1.3.3 of subjectAltName, else the text after the last ":" of the
// subject CN ("EMPRESA LTDA:11222333000181"). Empty when neither has one.
// `certificadoPem` is one certificate in PEM.
std::string cnpjDoCertificado(std::string_view certificadoPem);

// Serial numbers as people copy them ("0a 1b:2C", "A1B2C") compared by value:
// case, blanks, colons and leading zeros do not count.
bool mesmoSerial(std::string_view a, std::string_view b);

struct Pkcs12Encontrado {
    std::filesystem::path arquivo;
    CertificadoPkcs12 certificado;
};

// The PKCS#12 file (*.pfx, *.p12, any case) directly in `pasta` whose
// certificate has serial `serial`. A file opens only with its own password,
// so each is tried with `senha`; those that do not open are passed over.
// Files are tried in name order. Empty when none matches.
std::optional<Pkcs12Encontrado> procuraPkcs12PorSerial(const std::filesystem::path& pasta,
                                                       std::string_view serial,
                                                       std::string_view senha);

}  // namespace fiscora
