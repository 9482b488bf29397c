/*
 * Implements a browser-like HTTPS session over libcurl. The constructor creates one easy handle
 * with its cookie engine on, and every obtem and enviaFormulario call goes through that handle, so
 * cookies carry from one page to the next. executa sets the method, limits, TLS checks and proxy
 * on every call, runs the transfer, and packs status, final address, content type and body into a
 * RespostaWeb. textoUtf8 then converts a Latin-1 body, and juntaEndereco and resolveEndereco build
 * addresses from a base or from a page and a link.
 */
#include "portal/sessao_web.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "core/troca_texto.h"
#include "sefaz/curl_comum.h"

namespace fiscora {
namespace {

// Every option's result is checked, so an option this libcurl does not support raises an ErroWeb
// naming the option's number instead of running half set up.
template <typename T>
void define(CURL* curl, CURLoption opcao, T valor) {
    if (curl_easy_setopt(curl, opcao, valor) != CURLE_OK) {
        throw ErroWeb("Opção de comunicação não suportada pela libcurl (" +
                      std::to_string(static_cast<int>(opcao)) + ").");
    }
}

// The address without user information or query, as it may be shown.
std::string paraMensagem(std::string_view endereco) {
    std::string semConsulta(endereco.substr(0, endereco.find_first_of("?#")));
    const auto esquema = semConsulta.find("://");
    if (esquema != std::string::npos) {
        const auto arroba = semConsulta.find('@', esquema + 3);
        const auto barra = semConsulta.find('/', esquema + 3);
        if (arroba != std::string::npos && (barra == std::string::npos || arroba < barra)) {
            semConsulta.erase(esquema + 3, arroba + 1 - (esquema + 3));
        }
    }
    return semConsulta;
}

// Each Latin-1 byte is its own code point, so bytes from 0x80 up become two UTF-8 bytes; E7 gives
// C3 A7.
std::string latin1ParaUtf8(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size() + texto.size() / 8);
    for (const char letra : texto) {
        const auto c = static_cast<unsigned char>(letra);
        if (c < 0x80) {
            saida.push_back(static_cast<char>(c));
        } else {
            saida.push_back(static_cast<char>(0xC0 | (c >> 6)));
            saida.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return saida;
}

bool charsetLatin1(std::string_view declaracao) {
    const std::string d = minusculasAscii(declaracao);
    const auto pos = d.find("charset=");
    if (pos == std::string::npos) return false;
    // Only what follows the first "charset=" is checked, with or without an opening quote, and
    // each listed name is matched by prefix.
    const std::string_view nome = std::string_view(d).substr(pos + 8);
    for (const std::string_view latin :
         {"iso-8859-1", "\"iso-8859-1", "windows-1252", "\"windows-1252", "latin1", "iso8859-1"}) {
        if (nome.substr(0, latin.size()) == latin) return true;
    }
    return false;
}

// Each name and each value goes through curl_easy_escape, and the pairs are joined as name=value
// with '&'. An empty list gives an empty body.
std::string codificaFormulario(CURL* curl, const CamposFormulario& campos) {
    std::string corpo;
    for (const auto& [nome, valor] : campos) {
        if (!corpo.empty()) corpo += '&';
        for (const std::string* parte : {&nome, &valor}) {
            char* codificado =
                curl_easy_escape(curl, parte->data(), static_cast<int>(parte->size()));
            if (codificado == nullptr) throw ErroWeb("Sem memória para a requisição.");
            corpo += codificado;
            curl_free(codificado);
            if (parte == &nome) corpo += '=';
        }
    }
    return corpo;
}

}  // namespace

TransporteWeb transporteWebDe(const Configuracao& config) {
    TransporteWeb t;
    // The SEFAZ time-out in seconds is raised to at least 30 and turned into milliseconds. For
    // example, 10 gives 30000 and 60 gives 60000.
    t.timeoutMs = std::max(30, config.SEFAZ.Timeout) * 1000;
    t.arquivoCA = config.WebServices.CAFile;
    // A proxy is set only when a host is configured, and its port is passed as text.
    if (!config.Proxy.Host.empty()) {
        t.proxy = ProxySefaz{config.Proxy.Host, std::to_string(config.Proxy.Port),
                             config.Proxy.User, config.Proxy.Password};
    }
    return t;
}

std::string RespostaWeb::textoUtf8() const {
    // The header's charset decides first. Only when the header names no charset are the first 2048
    // bytes searched, from the first "<meta" on; anything else is returned unchanged as UTF-8.
    if (charsetLatin1(tipoConteudo)) return latin1ParaUtf8(corpo);
    // No charset in the header: the page's own meta tag may name one.
    if (minusculasAscii(tipoConteudo).find("charset=") == std::string::npos) {
        const std::string inicio = minusculasAscii(std::string_view(corpo).substr(0, 2048));
        const auto meta = inicio.find("<meta");
        if (meta != std::string::npos && charsetLatin1(inicio.substr(meta))) {
            return latin1ParaUtf8(corpo);
        }
    }
    return corpo;
}

struct SessaoWeb::Estado {
    Curl curl;
};

SessaoWeb::SessaoWeb(TransporteWeb transporte)
    : transporte_(std::move(transporte)), estado_(std::make_unique<Estado>()) {
    iniciaCurl();
    estado_->curl.reset(curl_easy_init());
    // A failed curl_easy_init is reported as lack of memory, and no session is built.
    if (!estado_->curl) throw ErroWeb("Sem memória para a requisição.");
    // An empty cookie file turns the cookie engine on without reading any
    // file: the cookies live as long as the session.
    define(estado_->curl.get(), CURLOPT_COOKIEFILE, "");
}

SessaoWeb::~SessaoWeb() = default;

RespostaWeb SessaoWeb::obtem(const std::string& endereco) {
    return executa(endereco, nullptr);
}

RespostaWeb SessaoWeb::enviaFormulario(const std::string& endereco,
                                       const CamposFormulario& campos) {
    // The body is escaped with the session's own handle before executa sends it as a POST.
    const std::string corpo = codificaFormulario(estado_->curl.get(), campos);
    return executa(endereco, &corpo);
}

RespostaWeb SessaoWeb::executa(const std::string& endereco, const std::string* formulario) {
    // A configured CA file that does not exist stops every call here, before any transfer.
    if (!transporte_.arquivoCA.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(transporte_.arquivoCA, ec)) {
            throw ErroWeb("Arquivo de certificados das autoridades (CAFile) não encontrado: " +
                          transporte_.arquivoCA.string());
        }
    }
    CURL* c = estado_->curl.get();
    std::array<char, CURL_ERROR_SIZE> bufferErro{};
    // The collector is built with the limit kTamanhoMaximo, and its excedeu flag is read when the
    // transfer fails.
    CorpoRecebido recebido(kTamanhoMaximo);

    define(c, CURLOPT_ERRORBUFFER, bufferErro.data());
    define(c, CURLOPT_NOSIGNAL, 1L);
    define(c, CURLOPT_URL, endereco.c_str());
    // Pages only: never a file, never plain HTTP, not even through a redirect.
    define(c, CURLOPT_PROTOCOLS_STR, "https");
    define(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    define(c, CURLOPT_FOLLOWLOCATION, 1L);
    define(c, CURLOPT_MAXREDIRS, 8L);
    if (formulario != nullptr) {
        define(c, CURLOPT_POST, 1L);
        // The handle keeps a pointer to the caller's string, which lives until curl_easy_perform
        // below returns.
        define(c, CURLOPT_POSTFIELDS, formulario->c_str());
        define(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(formulario->size()));
        // A 302 after the form is fetched with GET, as a browser does.
        define(c, CURLOPT_POSTREDIR, 0L);
    } else {
        // This switches the shared handle back from an earlier POST to GET.
        define(c, CURLOPT_HTTPGET, 1L);
    }
    define(c, CURLOPT_USERAGENT, "Mozilla/5.0 (X11; Linux x86_64) Fiscora");
    define(c, CURLOPT_WRITEFUNCTION, &recebeCorpo);
    define(c, CURLOPT_WRITEDATA, &recebido);
    // The same time-out bounds both the connection and the whole transfer.
    define(c, CURLOPT_TIMEOUT_MS, static_cast<long>(transporte_.timeoutMs));
    define(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(transporte_.timeoutMs));
    // The peer certificate and the host name are verified, and nothing below TLS 1.2 is accepted.
    define(c, CURLOPT_SSL_VERIFYPEER, 1L);
    define(c, CURLOPT_SSL_VERIFYHOST, 2L);
    define(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!transporte_.arquivoCA.empty()) {
        // The configured file adds to the system's authorities (OpenSSL
        // loads both): these are public sites, not the ICP-Brasil services.
        define(c, CURLOPT_CAINFO, transporte_.arquivoCA.c_str());
    }
    if (transporte_.proxy && !transporte_.proxy->host.empty() && !portaProxy(*transporte_.proxy)) {
        throw ErroWeb("Porta do proxy inválida: " + transporte_.proxy->porta);
    }
    if (defineProxy(c, transporte_.proxy) != CURLE_OK) {
        throw ErroWeb("Opção de comunicação não suportada pela libcurl (proxy).");
    }

    const CURLcode codigo = curl_easy_perform(c);
    if (codigo != CURLE_OK) {
        // An oversized page is reported as such rather than with curl's own error text.
        if (recebido.excedeu) {
            throw ErroWeb("A página de " + paraMensagem(endereco) + " excede o tamanho aceito.");
        }
        // The detail prefers curl's error buffer over the generic text for the code, and passes
        // through semSegredo with the proxy settings. A time-out replaces the whole message.
        const std::string detalhe = semSegredo(
            bufferErro[0] != '\0' ? std::string(bufferErro.data()) : curl_easy_strerror(codigo),
            transporte_.proxy);
        std::string texto = "Falha ao acessar " + paraMensagem(endereco) + ": " + detalhe;
        if (codigo == CURLE_OPERATION_TIMEDOUT) {
            texto = "Tempo esgotado ao acessar " + paraMensagem(endereco) + ".";
        }
        throw ErroWeb(texto);
    }
    RespostaWeb resposta;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resposta.status);
    char* efetivo = nullptr;
    curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &efetivo);
    // The address the transfer ended on after redirects is used when curl reports it; otherwise
    // the requested address is kept.
    resposta.endereco = efetivo != nullptr ? efetivo : endereco;
    char* tipo = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &tipo);
    if (tipo != nullptr) resposta.tipoConteudo = tipo;
    resposta.corpo = std::move(recebido.texto);
    // The next call sets its own method and body.
    define(c, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
    return resposta;
}

std::string juntaEndereco(std::string_view base, std::string_view caminho) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    while (!caminho.empty() && caminho.front() == '/') caminho.remove_prefix(1);
    return std::string(base) + "/" + std::string(caminho);
}

std::string resolveEndereco(std::string_view pagina, std::string_view relativo) {
    const std::string r = minusculasAscii(relativo.substr(0, 8));
    // Absolute http, https and data: addresses, in any letter case, come back unchanged, as does
    // anything when the page has no "://".
    if (r.starts_with("https://") || r.starts_with("http://") || r.starts_with("data:")) {
        return std::string(relativo);
    }
    const auto esquema = pagina.find("://");
    if (esquema == std::string_view::npos) return std::string(relativo);
    const auto inicioCaminho = pagina.find('/', esquema + 3);
    const std::string_view origem =
        inicioCaminho == std::string_view::npos ? pagina : pagina.substr(0, inicioCaminho);
    if (relativo.starts_with("//")) {
        // A scheme-relative "//host/..." takes the page's scheme, such as "https:".
        return std::string(pagina.substr(0, esquema + 1)) + std::string(relativo);
    }
    if (relativo.starts_with("/")) return std::string(origem) + std::string(relativo);
    // Relative to the page's folder, its query left out.
    std::string_view caminho = inicioCaminho == std::string_view::npos
                                   ? std::string_view("/")
                                   : pagina.substr(inicioCaminho);
    caminho = caminho.substr(0, caminho.find_first_of("?#"));
    caminho = caminho.substr(0, caminho.rfind('/') + 1);
    std::string resultado = std::string(origem) + std::string(caminho);
    std::string_view resto = relativo;
    while (resto.starts_with("./") || resto.starts_with("../")) {
        if (resto.starts_with("./")) {
            resto.remove_prefix(2);
            continue;
        }
        resto.remove_prefix(3);
        if (resultado.size() > origem.size() + 1) {
            resultado.pop_back();
            resultado.erase(resultado.rfind('/') + 1);
        }
    }
    return resultado + std::string(resto);
}

}  // namespace fiscora
