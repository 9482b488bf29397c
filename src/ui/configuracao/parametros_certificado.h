#pragma once
// One own company's certificate as the parameters editor keeps it (the
// Certificados keys CNPJ_C, CNPJ_P, CNPJ_D), and reading the certificate it
// names to check it against the company and take its validity.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/config_ini.h"
#include "core/configuracao.h"
#include "sefaz/certificado_pkcs12.h"

namespace fiscora {

struct EmpresaCertificado {
    Empresa empresa;
    std::string certificado;  // _C: serial number, or the PKCS#12 path with LibSSL 9
    std::string senha;        // _P, decoded; never shown, logged or written in clear
    std::string validade;     // _D, "dd/mm/yyyy"
    // A file picked while the certificate is named by serial number: read
    // from there instead of being looked up in the certificates folder.
    std::filesystem::path arquivoEscolhido;
    // The stored password does not decode with this installation's key; it
    // is kept as it is on disk unless a new one is typed.
    bool senhaIlegivel = false;
    bool senhaAlterada = false;

    bool operator==(const EmpresaCertificado&) const = default;
};

// The companies of `config` with their keys as the file holds them.
std::vector<EmpresaCertificado> leEmpresasCertificados(const Configuracao& config,
                                                       const ArquivoConfig& arquivo);

// Queues the per-company keys of every company for the next grava(): the
// password encoded (a password that could not be read and was not retyped
// is left as stored).
void atribuiEmpresasCertificados(const std::vector<EmpresaCertificado>& empresas,
                                 ArquivoConfig& arquivo);

// Queues the removal of the per-company keys of every company of `antes`
// (the list as the file holds it) that `depois` no longer has, a retyped
// CNPJ included, so that no certificate or encoded password of a company
// outside the list stays in the file. Other keys of the section are kept.
void apagaCertificadosRemovidos(const std::vector<Empresa>& antes,
                                const std::vector<EmpresaCertificado>& depois,
                                ArquivoConfig& arquivo);

struct LeituraEmpresa {
    CertificadoPkcs12 certificado;
    std::filesystem::path arquivo;    // where it was read from
    std::string validade;             // its end of validity, "dd/mm/yyyy"
    std::vector<std::string> avisos;  // CNPJ mismatch, expired, not yet valid, ...
};

// Opens the company's certificate with its password: the file of _C with
// LibSSL 9, otherwise the picked file or the file of `pastaCertificados`
// with the serial number of _C. Throws ErroCertificado (never naming the
// password).
LeituraEmpresa leCertificadoEmpresa(const EmpresaCertificado& empresa, int libSSL,
                                    const std::filesystem::path& pastaCertificados,
                                    std::chrono::system_clock::time_point agora);

// The certificate's summary as the editor shows it.
std::string resumoCertificado(const LeituraEmpresa& leitura);

}  // namespace fiscora
