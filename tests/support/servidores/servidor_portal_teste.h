#pragma once
// Our stand-in for the national NF-e portal's public full consultation: an
// HTTPS server on 127.0.0.1 (ephemeral port, the test PKI's server
// certificate) that serves the query page with its ASP.NET form and a
// captcha per session cookie, checks what the form sends back, and answers
// as the portal does: a known key through the result page to its print
// version (or straight to the full-consultation page), an unknown key with
// the not-found page, a wrong captcha with an error page at another
// address. A note's page is HTML made from a page text the test gives, with
// the script lines and "&nbsp;" a real page carries.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "servidor_https_teste.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace fiscora::teste {

class ServidorPortalTeste {
public:
    // The content token the query page demands.
    static constexpr const char* kTipoConteudo = "XbSeqxE8pl8=";

    ServidorPortalTeste();
    ServidorPortalTeste(const ServidorPortalTeste&) = delete;
    ServidorPortalTeste& operator=(const ServidorPortalTeste&) = delete;
    ~ServidorPortalTeste();

    // "https://127.0.0.1:<port>", what the setting PortalNFe holds.
    std::string endereco() const;

    // The page text of a note the portal knows (lines separated by "\r\n").
    void nota(const std::string& chave, std::string textoPagina);
    // The captcha text of the last query page served.
    std::string captchaAtual() const;
    // The bytes of the captcha image (one small PNG for every captcha).
    static const std::string& imagemCaptcha();

    // How the portal may differ: the captcha element under its shorter id;
    // a query page without it (the portal changed); a known key sent
    // straight to the full-consultation page instead of the result page.
    void idCaptchaCurto(bool sim);
    void semCaptcha(bool sim);
    void diretoConsultaCompleta(bool sim);

    // How many query forms were posted.
    int consultasRecebidas() const;

private:
    void paginaConsulta(const httplib::Request& req, httplib::Response& res);
    void enviaFormulario(const httplib::Request& req, httplib::Response& res);
    void paginaNota(const httplib::Request& req, httplib::Response& res);
    std::string sessaoDe(const httplib::Request& req, httplib::Response* res);

    mutable std::mutex mutex_;
    std::map<std::string, std::string> notas_;
    std::map<std::string, std::string> captchaDaSessao_;
    std::map<std::string, std::string> chaveDaSessao_;  // the key the session's last query found
    std::string ultimoCaptcha_;
    int proximaSessao_ = 1;
    int proximoCaptcha_ = 1;
    int consultas_ = 0;
    bool idCurto_ = false;
    bool semCaptcha_ = false;
    bool direto_ = false;
    // Last, so that it stops serving before the pages' state goes.
    ServidorHttpsTeste https_;
};

// The HTML a portal page holds for `textoPagina`, as the stand-in serves it.
std::string htmlDaPaginaPortal(std::string_view textoPagina);

}  // namespace fiscora::teste
