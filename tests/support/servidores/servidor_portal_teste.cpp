/*
 * Imitates the NF-e portal's full query over HTTPS. The flow is a GET of the query form, which
 * issues a captcha for the session; a POST of the form, which spends the captcha, checks the form
 * and binds a registered key to the session; and a redirect to a page that shows that key's text
 * as HTML. All handlers share one mutex and maps keyed by the session cookie. Tests register page
 * texts with nota(), read the captcha with captchaAtual(), and can vary the captcha's id, drop its
 * image, or redirect straight to the query page.
 */
#include "servidor_portal_teste.h"

#include <httplib.h>

#include <stdexcept>

namespace fiscora::teste {
namespace {

// Both the GET of the form and its POST use this path.
constexpr const char* kCaminhoConsulta = "/portal/consultaResumoCompletaAntiga.aspx";
// The POST must send back exactly this value; the form page embeds it as __VIEWSTATE.
constexpr const char* kViewState = "/wEPDwUKMTA0NjcwNjA0NGRk";
// Name of the session cookie read and set by sessaoDe().
constexpr const char* kCookie = "ASP.NET_SessionId";

// Escapes '&' before adding the references, so they are not escaped again. Example: "Ação & cia"
// becomes "A&ccedil;&atilde;o &amp; cia". Quotes are left as they are.
std::string escapaHtml(std::string_view texto) {
    std::string saida;
    for (const char c : texto) {
        switch (c) {
            case '&':
                saida += "&amp;";
                break;
            case '<':
                saida += "&lt;";
                break;
            case '>':
                saida += "&gt;";
                break;
            default:
                saida.push_back(c);
        }
    }
    // A page written by hand writes some letters as references, which a
    // browser gives back as letters.
    for (const auto& [letra, referencia] :
         std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"ç", "&ccedil;"}, {"ã", "&atilde;"}, {"é", "&#233;"}}) {
        // Each search resumes after the inserted reference, so the text just written is not
        // searched again.
        for (auto pos = saida.find(letra); pos != std::string::npos;
             pos = saida.find(letra, pos + referencia.size())) {
            saida.replace(pos, letra.size(), referencia);
        }
    }
    return saida;
}

// Encodes full three-byte groups, then pads the one or two bytes left over. Example: "M" gives
// "TQ==".
std::string base64(std::string_view bytes) {
    static constexpr char kAlfabeto[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string saida;
    std::size_t i = 0;
    // The condition i + 2 < size stops before a partial group, which the block below handles.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) saida.push_back(kAlfabeto[(v >> s) & 63]);
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        saida.push_back(kAlfabeto[(v >> 18) & 63]);
        saida.push_back(kAlfabeto[(v >> 12) & 63]);
        saida.push_back(i + 1 < bytes.size() ? kAlfabeto[(v >> 6) & 63] : '=');
        saida.push_back('=');
    }
    return saida;
}

}  // namespace

// Wraps the page text in the portal's print markup, one div per line. Only "\r\n" separates lines,
// so a bare "\n" stays inside its line.
std::string htmlDaPaginaPortal(std::string_view textoPagina) {
    std::string html =
        "<!DOCTYPE html>\n<html><head><title>Portal da Nota Fiscal Eletr&ocirc;nica</title>\n"
        "<script type=\"text/javascript\">\nfunction imprimir() {\n  window.print();\n}\n"
        "</script></head>\n<body onload=\"iniciar()\">\n"
        "<script type=\"text/javascript\">\nvar x = document.getElementById('aba');\n</script>\n"
        "<div id=\"conteudo\">\n\n";
    std::string_view resto = textoPagina;
    // A final "\r\n" leaves nothing after it, so no empty div is added for it. An empty text gives
    // only the wrapper.
    while (!resto.empty()) {
        const auto quebra = resto.find("\r\n");
        const std::string_view linha = resto.substr(0, quebra);
        html += "<div class=\"linha\"><span>" + escapaHtml(linha) + "</span>&nbsp;</div>\n";
        if (quebra == std::string_view::npos) break;
        resto = resto.substr(quebra + 2);
    }
    html += "</div>\n</body></html>";
    return html;
}

// The same fixed PNG is sent for every captcha and does not depend on its text; tests learn the
// text through captchaAtual().
const std::string& ServidorPortalTeste::imagemCaptcha() {
    static const std::string kPng(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x08\x00"
        "\x00\x00\x04\x08\x02\x00\x00\x00\x3c\xaf\xe9\xa7\x00\x00\x00\x11\x49\x44\x41\x54\x78"
        "\x9c\x63\x38\x21\x27\x87\x15\x31\x50\x4f\x02\x00\x6e\xfe\x20\x81\x40\x47\x2a\x01\x00"
        "\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
        74);
    return kPng;
}

// Routes are registered before inicia(), as ServidorHttpsTeste expects.
ServidorPortalTeste::ServidorPortalTeste() : https_("portal de teste") {
    httplib::SSLServer& http = https_.http();
    http.Get(kCaminhoConsulta, [this](const httplib::Request& req, httplib::Response& res) {
        paginaConsulta(req, res);
    });
    http.Post(kCaminhoConsulta, [this](const httplib::Request& req, httplib::Response& res) {
        enviaFormulario(req, res);
    });
    // Stands for the page that links to the print view.
    http.Get("/portal/visualizacaoNFe/completa/Default.aspx", [](const httplib::Request&,
                                                                 httplib::Response& res) {
        res.set_content("<html><body><a href=\"impressao.aspx\">Imprimir</a></body></html>",
                        "text/html; charset=utf-8");
    });
    // paginaNota serves both this print page and the direct query page, for the session's key.
    http.Get("/PORTAL/visualizacaoNFe/completa/impressao.aspx",
             [this](const httplib::Request& req, httplib::Response& res) { paginaNota(req, res); });
    http.Get("/portal/consultaCompleta.aspx",
             [this](const httplib::Request& req, httplib::Response& res) { paginaNota(req, res); });
    http.Get("/portal/inexistente_completa.aspx", [](const httplib::Request&,
                                                     httplib::Response& res) {
        res.set_content("<html><body>NF-e inexistente</body></html>", "text/html; charset=utf-8");
    });
    http.Get("/portal/erro.aspx", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><body>C&oacute;digo da imagem inv&aacute;lido</body></html>",
                        "text/html; charset=utf-8");
    });
    // Serving starts only after all routes exist.
    https_.inicia();
}

ServidorPortalTeste::~ServidorPortalTeste() = default;

std::string ServidorPortalTeste::endereco() const {
    return https_.raiz();
}

// Registering a key again replaces its text. Entries are never removed, which paginaNota relies
// on.
void ServidorPortalTeste::nota(const std::string& chave, std::string textoPagina) {
    const std::lock_guard trava(mutex_);
    notas_[chave] = std::move(textoPagina);
}

std::string ServidorPortalTeste::captchaAtual() const {
    const std::lock_guard trava(mutex_);
    return ultimoCaptcha_;
}

void ServidorPortalTeste::idCaptchaCurto(bool sim) {
    const std::lock_guard trava(mutex_);
    idCurto_ = sim;
}

void ServidorPortalTeste::semCaptcha(bool sim) {
    const std::lock_guard trava(mutex_);
    semCaptcha_ = sim;
}

void ServidorPortalTeste::diretoConsultaCompleta(bool sim) {
    const std::lock_guard trava(mutex_);
    direto_ = sim;
}

int ServidorPortalTeste::consultasRecebidas() const {
    const std::lock_guard trava(mutex_);
    return consultas_;
}

// The session of the request's cookie; a new one (with its cookie) when it
// has none and `res` may set it. Called with the mutex held.
std::string ServidorPortalTeste::sessaoDe(const httplib::Request& req, httplib::Response* res) {
    const std::string cookies = req.get_header_value("Cookie");
    const std::string prefixo = std::string(kCookie) + "=";
    if (const auto pos = cookies.find(prefixo); pos != std::string::npos) {
        const auto fim = cookies.find(';', pos);
        return cookies.substr(pos + prefixo.size(), fim == std::string::npos
                                                        ? std::string::npos
                                                        : fim - pos - prefixo.size());
    }
    // Without a cookie and with no response to set one, the session is the empty string, so
    // lookups by session then miss.
    if (res == nullptr) return {};
    // Ids run s1, s2, … for the life of the server.
    const std::string sessao = "s" + std::to_string(proximaSessao_++);
    res->set_header("Set-Cookie", prefixo + sessao + "; path=/; HttpOnly; Secure");
    return sessao;
}

void ServidorPortalTeste::paginaConsulta(const httplib::Request& req, httplib::Response& res) {
    // The parameters are checked before taking the lock; a wrong query gets a bare 404.
    if (req.get_param_value("tipoConsulta") != "completa" ||
        req.get_param_value("tipoConteudo") != kTipoConteudo) {
        res.status = 404;
        return;
    }
    const std::lock_guard trava(mutex_);
    const std::string sessao = sessaoDe(req, &res);
    // Each GET issues "K7Q1", "K7Q2", … and replaces any captcha the session had before.
    const std::string captcha = "K7Q" + std::to_string(proximoCaptcha_++);
    captchaDaSessao_[sessao] = captcha;
    ultimoCaptcha_ = captcha;
    // idCurto_ changes only the image's id; the captcha field stays the same.
    const std::string id =
        idCurto_ ? "ContentPlaceHolder1_imgCaptcha" : "ctl00_ContentPlaceHolder1_imgCaptcha";
    // With semCaptcha_ the image is left out, but a captcha is still recorded for the session.
    const std::string imagem = semCaptcha_ ? std::string()
                                           : "<img id=\"" + id + "\" src=\"data:image/png;base64," +
                                                 base64(imagemCaptcha()) + "\" alt=\"captcha\"/>";
    res.set_content(
        "<!DOCTYPE html><html><head><title>Consulta Completa</title></head><body>\n"
        "<form method=\"post\" action=\"./consultaResumoCompletaAntiga.aspx?tipoConsulta=completa"
        "&amp;tipoConteudo=" +
            std::string(kTipoConteudo) +
            "\" id=\"aspnetForm\">\n"
            "<input type=\"hidden\" name=\"__VIEWSTATE\" id=\"__VIEWSTATE\" value=\"" +
            kViewState +
            "\"/>\n"
            "<input type=\"hidden\" name=\"__EVENTVALIDATION\" value=\"/wEWAwL+raDpAgK\"/>\n"
            "<input name=\"ctl00$txtPalavraChave\" type=\"text\" value=\"\"/>\n"
            "<input type=\"submit\" name=\"ctl00$btnBusca\" value=\"Buscar\"/>\n"
            "<input name=\"ctl00$ContentPlaceHolder1$txtChaveAcessoCompleta\" type=\"text\" "
            "maxlength=\"54\"/>\n" +
            imagem +
            "\n<input name=\"ctl00$ContentPlaceHolder1$txtCaptcha\" type=\"text\"/>\n"
            "<input type=\"submit\" name=\"ctl00$ContentPlaceHolder1$btnConsultar\" "
            "value=\"Continuar\"/>\n</form></body></html>",
        "text/html; charset=utf-8");
}

// Every POST is counted, including those that end in the error page.
void ServidorPortalTeste::enviaFormulario(const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard trava(mutex_);
    ++consultas_;
    const std::string sessao = sessaoDe(req, nullptr);
    const auto captcha = captchaDaSessao_.find(sessao);
    // A full form carries the unchanged view state and the Continuar button, without the search
    // button that a click on Buscar would have submitted.
    const bool formularioInteiro =
        req.get_param_value("__VIEWSTATE") == kViewState &&
        req.get_param_value("ctl00$ContentPlaceHolder1$btnConsultar") == "Continuar" &&
        !req.has_param("ctl00$btnBusca");
    // A POST without a cookie, or from a session that has no captcha, can never pass.
    const bool captchaCerto =
        captcha != captchaDaSessao_.end() &&
        req.get_param_value("ctl00$ContentPlaceHolder1$txtCaptcha") == captcha->second;
    // Every captcha serves one query, right or wrong.
    if (captcha != captchaDaSessao_.end()) captchaDaSessao_.erase(captcha);
    // A wrong captcha and an incomplete form lead to the same error page.
    if (!formularioInteiro || !captchaCerto) {
        res.set_redirect("/portal/erro.aspx");
        return;
    }
    // An unregistered key leads to the not-found page, and the session gets no key.
    const std::string chave =
        req.get_param_value("ctl00$ContentPlaceHolder1$txtChaveAcessoCompleta");
    if (notas_.count(chave) == 0) {
        res.set_redirect("/portal/inexistente_completa.aspx");
        return;
    }
    // The key stays bound to the session, so paginaNota can be loaded again until another
    // successful form replaces it.
    chaveDaSessao_[sessao] = chave;
    // direto_ chooses between the query page and the page that links to the print view.
    res.set_redirect(direto_ ? "/portal/consultaCompleta.aspx?tipoConteudo=" +
                                   std::string(kTipoConteudo)
                             : std::string("/portal/visualizacaoNFe/completa/Default.aspx"));
}

// Only the cookie identifies the session here, so a request without it is sent to the error page.
void ServidorPortalTeste::paginaNota(const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard trava(mutex_);
    const auto chave = chaveDaSessao_.find(sessaoDe(req, nullptr));
    if (chave == chaveDaSessao_.end()) {
        res.set_redirect("/portal/erro.aspx");
        return;
    }
    // The key was checked when the form was accepted, and notas_ only grows, so at() finds it.
    res.set_content(htmlDaPaginaPortal(notas_.at(chave->second)), "text/html; charset=utf-8");
}

}  // namespace fiscora::teste
