#pragma once
// The certificate of each own company: one entry per company, read from the
// settings file at start-up, and the choice of the certificate that the next
// SEFAZ call uses (the company's own, or the default company's).

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogo_mensagens.h"
#include "core/config_ini.h"
#include "core/configuracao.h"
#include "sefaz/certificado_pkcs12.h"

namespace fiscora {

inline constexpr const char* kNenhumCertificadoConfigurado =
    "Nenhum certificado digital configurado!";
inline constexpr const char* kLinhaTodasEmpresas = "<todos> | <todos>";
inline constexpr const char* kTodasEmpresas = "<todos>";
inline constexpr const char* kSeparadorDestinatario = " | ";
// Expiry date kept when the settings give none or one that does not parse.
inline constexpr std::chrono::year_month_day kValidadePadrao{
    std::chrono::year{1990}, std::chrono::January, std::chrono::day{1}};

// What the certificate file itself says.
struct LeituraCertificado {
    std::filesystem::path arquivo;  // the PKCS#12 file it was read from
    std::string cnpj;               // the holder's CNPJ
    std::string serial;
    std::chrono::sys_seconds inicioValidade{};
    std::chrono::sys_seconds fimValidade{};
    std::chrono::year_month_day validade{};  // fimValidade as a local date

    bool valido(std::chrono::system_clock::time_point agora) const {
        return agora >= inicioValidade && agora <= fimValidade;
    }
};

struct TCerts {
    std::string CNPJ;
    std::string Razao;
    std::string Numero;  // serial number, or the PKCS#12 path with LibSSL 9
    std::string Senha;
    std::chrono::year_month_day Validade = kValidadePadrao;  // as configured
    // Read from the certificate at load; absent when none is configured or
    // it could not be opened, and then FalhaCertificado says why (never
    // with the password).
    std::optional<LeituraCertificado> Certificado;
    std::string FalhaCertificado;
};

// The certificate the SEFAZ calls use until the next selection.
struct CertificadoAplicado {
    std::string numero;  // serial number, or PKCS#12 path when ehArquivo; empty: none
    std::string senha;
    bool ehArquivo = false;  // LibSSL 9

    bool vazio() const { return numero.empty(); }
    bool operator==(const CertificadoAplicado&) const = default;
};

// Where certificates named by serial number are looked for: PastaCertificados
// (relative to the program folder when relative), or "certificados" beside
// the programs when it is empty.
std::filesystem::path pastaCertificados(const ConfigCertificados& config,
                                        const std::filesystem::path& pastaPrograma);

// Opens the applied certificate: the PKCS#12 file it names, or the file of
// `pasta` whose certificate has its serial number. Throws ErroCertificado.
CertificadoPkcs12 abreCertificado(const CertificadoAplicado& aplicado,
                                  const std::filesystem::path& pasta);

// The company a destination-list line names: the CNPJ after the separator
// ("<todos>" for the all-companies line). The last separator counts, since
// a company name may itself hold one.
std::string cnpjDaLinhaDestinatario(std::string_view linha);

class TabelaCertificados {
public:
    // Builds the table from the own-company list and the "Certificados" keys
    // of the settings file, reads each configured certificate, updates the
    // certificate messages of `mensagens`, then applies the default
    // company's certificate. An empty company list leaves the table empty
    // and no certificate applied. A stored password that does not decode
    // leaves that entry without password and its certificate unread. Throws
    // std::runtime_error when the settings file cannot be read.
    void carregaCertificados(
        const Configuracao& config, const ArquivoConfig& arquivo, CatalogoMensagens& mensagens,
        std::chrono::system_clock::time_point agora = std::chrono::system_clock::now());

    // Applies the certificate of company `cnpj` (empty: the default company),
    // falling back to the default company's; false when neither has one, and
    // then no certificate is applied.
    bool selecionaCertificado(std::string_view cnpj);

    // Appends the destination-list lines to `itens`: the all-companies line
    // first when `todas`, then "Razao | CNPJ" per entry in table order; the
    // single "no certificate" line when the table is empty.
    void preencheDestinatarios(std::vector<std::string>& itens, bool todas) const;

    const std::vector<TCerts>& certificados() const { return certs_; }
    const CertificadoAplicado& aplicado() const { return aplicado_; }
    // abreCertificado() for the applied certificate, with the folder of the load.
    CertificadoPkcs12 abreAplicado() const { return abreCertificado(aplicado_, pasta_); }

private:
    bool tenta(std::string_view cnpj);
    void leCertificado(TCerts& entrada) const;

    std::vector<TCerts> certs_;
    CertificadoAplicado aplicado_;
    std::string cnpjPadrao_;
    int libSSL_ = 2;
    std::filesystem::path pasta_;
};

}  // namespace fiscora
