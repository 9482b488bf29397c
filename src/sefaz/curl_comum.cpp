/*
 * libcurl helpers shared by the SOAP client and the web session. They cover the one-time global
 * set-up, a size-capped body receiver, the proxy options set from the settings, and removing the
 * proxy password from texts.
 */
#include "sefaz/curl_comum.h"

#include <charconv>
#include <mutex>

namespace fiscora {

void iniciaCurl() {
    static std::once_flag uma;
    // call_once makes the set-up run a single time even when several threads create their first
    // handles at once.
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returning anything other than the chunk's size makes libcurl abort with CURLE_WRITE_ERROR. For
// example, with a limit of 1000, 900 bytes held and a 200-byte chunk, the chunk is refused whole,
// nothing is appended and excedeu is set.
std::size_t recebeCorpo(char* dados, std::size_t tamanho, std::size_t quantos, void* usuario) {
    auto* corpo = static_cast<CorpoRecebido*>(usuario);
    const std::size_t total = tamanho * quantos;
    if (corpo->texto.size() + total > corpo->limite) {
        corpo->excedeu = true;
        return 0;
    }
    corpo->texto.append(dados, total);
    return total;
}

std::optional<long> portaProxy(const ProxySefaz& proxy) {
    if (proxy.porta.empty()) return 0;
    long porta = 0;
    const char* fim = proxy.porta.data() + proxy.porta.size();
    const auto [ptr, erro] = std::from_chars(proxy.porta.data(), fim, porta);
    // from_chars must consume the whole text, so "80x" or " 80" is rejected. The value must lie in
    // 0..65535, and "0" is accepted as the default.
    if (erro != std::errc() || ptr != fim || porta < 0 || porta > 65535) return std::nullopt;
    return porta;
}

CURLcode defineProxy(CURL* c, const std::optional<ProxySefaz>& proxy) {
    // Setting CURLOPT_PROXY to an empty string disables proxies in libcurl, including the ones
    // named by environment variables.
    if (!proxy || proxy->host.empty()) return curl_easy_setopt(c, CURLOPT_PROXY, "");
    const std::optional<long> porta = portaProxy(*proxy);
    if (!porta) return CURLE_BAD_FUNCTION_ARGUMENT;
    // Each option in the list is set in order before any result is checked; the first code that is
    // not CURLE_OK is returned. A port of 0 is not set, so libcurl's default applies.
    for (const CURLcode codigo : {
             curl_easy_setopt(c, CURLOPT_PROXY, proxy->host.c_str()),
             curl_easy_setopt(c, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP)),
             *porta != 0 ? curl_easy_setopt(c, CURLOPT_PROXYPORT, *porta) : CURLE_OK,
             curl_easy_setopt(c, CURLOPT_HTTPPROXYTUNNEL, 1L),
             curl_easy_setopt(c, CURLOPT_NOPROXY, ""),
         }) {
        if (codigo != CURLE_OK) return codigo;
    }
    if (proxy->usuario.empty()) return CURLE_OK;
    for (const CURLcode codigo : {
             curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxy->usuario.c_str()),
             curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxy->senha.c_str()),
             curl_easy_setopt(c, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_ANY)),
         }) {
        if (codigo != CURLE_OK) return codigo;
    }
    return CURLE_OK;
}

std::string semSegredo(std::string texto, const std::optional<ProxySefaz>& proxy) {
    // Passwords shorter than three characters are not masked.
    if (!proxy || proxy->senha.size() < 3) return texto;
    // Every occurrence is replaced with "***", and the search resumes just after the mask. For
    // example, with the password "abc12", "x abc12 y" becomes "x *** y".
    for (auto pos = texto.find(proxy->senha); pos != std::string::npos;
         pos = texto.find(proxy->senha, pos)) {
        texto.replace(pos, proxy->senha.size(), "***");
        pos += 3;
    }
    return texto;
}

}  // namespace fiscora
