#pragma once
// A browser's worth of HTTPS for the public pages that have no web service:
// the NF-e portal's consultation and the federal registry's lookups. One
// session keeps its cookies from call to call (these pages tie the captcha
// to the session), follows redirects within HTTPS, verifies every server
// (the system's authorities plus the configured CA file) and caps what it
// receives. Nothing here knows a page: the callers read what comes back.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/configuracao_sefaz.h"
#include "core/configuracao.h"

namespace fiscora {

// Why a page could not be had; the text names the address without user
// information, fit for a message box.
class ErroWeb : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TransporteWeb {
    int timeoutMs = 30000;
    std::optional<ProxySefaz> proxy;
    // Trusted besides the system's authorities (the tests' CA, a company's
    // TLS-inspecting proxy); empty adds none.
    std::filesystem::path arquivoCA;
};

// The transport of the settings: SEFAZ's time-out (30 s at least: these
// pages are slower than the services), the proxy, WebServices/CAFile.
TransporteWeb transporteWebDe(const Configuracao& config);

struct RespostaWeb {
    long status = 0;           // HTTP status of the last answer
    std::string endereco;      // the address the answer came from, after redirects
    std::string tipoConteudo;  // its Content-Type, as sent
    std::string corpo;         // its bytes

    // The body as UTF-8: a charset of ISO-8859-1 or windows-1252 in the
    // Content-Type (or the page's own meta tag) is converted; anything else
    // is taken as UTF-8.
    std::string textoUtf8() const;
};

using CamposFormulario = std::vector<std::pair<std::string, std::string>>;

class SessaoWeb {
public:
    explicit SessaoWeb(TransporteWeb transporte);
    SessaoWeb(const SessaoWeb&) = delete;
    SessaoWeb& operator=(const SessaoWeb&) = delete;
    ~SessaoWeb();

    // GET. Every HTTP status comes back; only a failure to reach the server
    // or to verify it (and an answer past the cap) throws ErroWeb.
    RespostaWeb obtem(const std::string& endereco);
    // POST of an application/x-www-form-urlencoded form, fields in order.
    RespostaWeb enviaFormulario(const std::string& endereco, const CamposFormulario& campos);

    // Biggest answer accepted (a page or a captcha image).
    static constexpr std::size_t kTamanhoMaximo = 16u << 20;

private:
    struct Estado;
    RespostaWeb executa(const std::string& endereco, const std::string* formulario);

    TransporteWeb transporte_;
    std::unique_ptr<Estado> estado_;
};

// `base` (scheme and host, perhaps a path) joined with `caminho`, one "/"
// between them.
std::string juntaEndereco(std::string_view base, std::string_view caminho);

// An address relative to the page it appears on (a form's action, an
// image's src) made absolute; data: and absolute http(s) addresses as they
// are.
std::string resolveEndereco(std::string_view pagina, std::string_view relativo);

}  // namespace fiscora
