#pragma once
// What the SOAP client and the web session share over libcurl: the
// library's one-time set-up, the owner of a handle, and the proxy of the
// settings, set the same way for SEFAZ's services and the public pages.

#include <curl/curl.h>

#include <cstddef>
#include <optional>
#include <string>

#include "core/configuracao_sefaz.h"
#include "core/posse_c.h"

namespace fiscora {

using Curl = Posse<CURL, curl_easy_cleanup>;

// curl_global_init, once per process, before the first handle.
void iniciaCurl();

// The proxy's port; 0 (libcurl's default for the scheme) when empty, none
// when the text is not a port.
std::optional<long> portaProxy(const ProxySefaz& proxy);

// The settings decide: their proxy (tunnelled, no host bypassing it, the
// user and password apart, never in a URL), or none at all, the
// environment's proxy variables not followed. Returns the first option
// libcurl refused, or CURLE_OK; an invalid port is CURLE_BAD_FUNCTION_ARGUMENT.
CURLcode defineProxy(CURL* curl, const std::optional<ProxySefaz>& proxy);

// An answer's body as it arrives, refused past `limite` so that a runaway
// answer cannot exhaust memory: libcurl then ends the transfer with
// CURLE_WRITE_ERROR and `excedeu` says why.
struct CorpoRecebido {
    explicit CorpoRecebido(std::size_t maximo) : limite(maximo) {}
    std::string texto;
    std::size_t limite;
    bool excedeu = false;
};

// The CURLOPT_WRITEFUNCTION of a CorpoRecebido (CURLOPT_WRITEDATA).
std::size_t recebeCorpo(char* dados, std::size_t tamanho, std::size_t quantos, void* corpo);

// A proxy password must never reach a message or a log line, even when a
// library echoes it.
std::string semSegredo(std::string texto, const std::optional<ProxySefaz>& proxy);

}  // namespace fiscora
