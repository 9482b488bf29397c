/*
 * Sends SOAP 1.2 requests to SEFAZ web services over HTTPS with a client certificate, and turns
 * every failure into an ErroSoap of a specific kind. envia checks the configuration, builds the
 * envelope and headers, sets up a libcurl handle with server verification, TLS version bounds, the
 * client identity from memory and the proxy, and returns the body of an HTTP 200 response. chama
 * calls envia and parses that body with RetornoSoap::analisa. Transport errors go through
 * falhaCurl and non-200 responses through falhaHttp. Addresses in messages pass through
 * enderecoParaLog.
 */
#include "sefaz/cliente_soap.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <array>
#include <memory>
#include <system_error>
#include <utility>

#include "core/posse_c.h"
#include "sefaz/curl_comum.h"
#include "fiscal/xml_seguro.h"
#include "sefaz/erro_soap.h"

namespace fiscora {
namespace {

using ListaCurl = Posse<curl_slist, curl_slist_free_all>;

void adiciona(ListaCurl& lista, const std::string& linha) {
    curl_slist* nova = curl_slist_append(lista.get(), linha.c_str());
    if (nova == nullptr) throw ErroSoap(FalhaSoap::Configuracao, "Sem memória para a requisição.");
    (void)lista.release();
    lista.reset(nova);
}

template <typename T>
void define(CURL* curl, CURLoption opcao, T valor) {
    // Any option libcurl rejects becomes a Configuracao error naming the option's number.
    if (curl_easy_setopt(curl, opcao, valor) != CURLE_OK) {
        throw ErroSoap(FalhaSoap::Configuracao,
                       "Opção de comunicação não suportada pela libcurl (" +
                           std::to_string(static_cast<int>(opcao)) + ").");
    }
}

bool ehFalhaTls(CURLcode codigo, std::string_view detalhe) {
    // The listed codes are TLS failures in themselves and return true whatever the detail text
    // says.
    switch (codigo) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CLIENTCERT:
            return true;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            // Under TLS 1.3 a refused client certificate surfaces as an alert
            // on the first read, after the handshake seemed to succeed.
            return detalhe.find("alert") != std::string_view::npos ||
                   detalhe.find("SSL") != std::string_view::npos;
        default:
            return false;
    }
}

[[noreturn]] void falhaCurl(CURLcode codigo, const char* bufferErro, const CorpoRecebido& corpo,
                            const std::string& endereco, const TransporteSefaz& transporte) {
    // libcurl's error buffer is more specific; when it is empty, the generic text for the code is
    // used. semSegredo gets the proxy settings before the text goes into any message.
    std::string detalhe = bufferErro[0] != '\0' ? bufferErro : curl_easy_strerror(codigo);
    detalhe = semSegredo(std::move(detalhe), transporte.proxy);
    const std::string onde = " (" + enderecoParaLog(endereco) + ")";
    // This is checked first, so a write error with corpo.excedeu set is reported as an oversized
    // response rather than a connection failure. The division gives whole MB and truncates.
    if (codigo == CURLE_WRITE_ERROR && corpo.excedeu) {
        throw ErroSoap(FalhaSoap::Resposta, "Resposta do SEFAZ maior que o limite de " +
                                                std::to_string(kTamanhoMaximoXml / 1048576) +
                                                " MB" + onde + ".");
    }
    if (codigo == CURLE_OPERATION_TIMEDOUT) {
        throw ErroSoap(FalhaSoap::TempoEsgotado,
                       "Tempo esgotado (" + std::to_string(transporte.timeoutMs) +
                           " ms) na comunicação com o SEFAZ" + onde + ": " + detalhe);
    }
    if (codigo == CURLE_UNSUPPORTED_PROTOCOL || codigo == CURLE_URL_MALFORMAT) {
        throw ErroSoap(
            FalhaSoap::Configuracao,
            "Endereço do web service inválido (só HTTPS é aceito)" + onde + ": " + detalhe);
    }
    // The order matters: timeouts and bad addresses are picked out before the broader TLS test.
    // Anything left is a plain connection failure.
    if (ehFalhaTls(codigo, detalhe)) {
        throw ErroSoap(FalhaSoap::Tls,
                       "Falha na conexão segura (TLS) com o SEFAZ" + onde + ": " + detalhe);
    }
    throw ErroSoap(FalhaSoap::Conexao, "Falha na comunicação com o SEFAZ" + onde + ": " + detalhe);
}

[[noreturn]] void falhaHttp(long status, const std::string& corpo, const std::string& endereco) {
    std::string fault;
    try {
        // Only an Envelope root is searched for a fault reason. The body first goes through
        // escapaEComercialSolto.
        const DocumentoXml documento = DocumentoXml::analisa(escapaEComercialSolto(corpo));
        if (documento.raiz().nomeLocal() == "Envelope") fault = motivoFault(documento.raiz());
    } catch (const ErroXml&) {
        // Not XML (an HTML error page, a proxy's text): the status says it.
    }
    const std::string inicio =
        "O SEFAZ respondeu HTTP " + std::to_string(status) + " (" + enderecoParaLog(endereco) + ")";
    // An empty fault reason, or a body that is not an Envelope, gives the plain Http kind. Both
    // kinds carry the HTTP status.
    if (!fault.empty()) {
        throw ErroSoap(FalhaSoap::Fault, inicio + ": SOAP Fault: " + fault, status);
    }
    throw ErroSoap(FalhaSoap::Http, inicio + ".", status);
}

}  // namespace

TransporteSefaz transporteDe(const ServicoSefaz& servico, const std::filesystem::path& arquivoCA) {
    TransporteSefaz t;
    t.timeoutMs = servico.timeoutMs;
    t.proxy = servico.proxy;
    t.tls = servico.tls;
    t.arquivoCA = arquivoCA;
    return t;
}

std::string enderecoParaLog(std::string_view endereco) {
    const auto esquema = endereco.find("://");
    if (esquema == std::string_view::npos) return std::string(endereco);
    const auto inicio = esquema + 3;
    const auto fimAutoridade = endereco.find_first_of("/?#", inicio);
    const std::string_view autoridade = endereco.substr(inicio, fimAutoridade - inicio);
    const auto arroba = autoridade.rfind('@');
    if (arroba == std::string_view::npos) return std::string(endereco);
    std::string r(endereco.substr(0, inicio));
    r += autoridade.substr(arroba + 1);
    // When the authority runs to the end, fimAutoridade is npos, the authority substr took the
    // rest, and nothing is appended.
    if (fimAutoridade != std::string_view::npos) r += endereco.substr(fimAutoridade);
    return r;
}

ClienteSoap::ClienteSoap(TransporteSefaz transporte, IdentidadeCertificado identidade)
    : transporte_(std::move(transporte)), identidade_(std::move(identidade)) {
    iniciaCurl();
}

ClienteSoap::~ClienteSoap() {
    // The private key PEM is overwritten before the string's memory is released.
    OPENSSL_cleanse(identidade_.chavePrivadaPem.data(), identidade_.chavePrivadaPem.size());
}

std::string ClienteSoap::envia(const std::string& endereco, const OperacaoSoap& operacao,
                               std::string_view mensagem) const {
    // These checks come before any libcurl work, so a missing identity or a bad timeout is a
    // Configuracao error rather than a TLS or timeout failure.
    if (identidade_.certificadoPem.empty() || identidade_.chavePrivadaPem.empty()) {
        throw ErroSoap(FalhaSoap::Configuracao,
                       "Certificado digital não carregado para a comunicação com o SEFAZ.");
    }
    if (transporte_.timeoutMs <= 0) {
        throw ErroSoap(FalhaSoap::Configuracao, "Tempo limite de comunicação inválido.");
    }
    if (!transporte_.arquivoCA.empty()) {
        std::error_code ec;
        // ec keeps is_regular_file from throwing. An absent or unreadable file gets the same
        // message.
        if (!std::filesystem::is_regular_file(transporte_.arquivoCA, ec)) {
            throw ErroSoap(FalhaSoap::Configuracao,
                           "Arquivo de certificados das autoridades (CAFile) não encontrado: " +
                               transporte_.arquivoCA.string());
        }
    }

    Curl curl(curl_easy_init());
    if (!curl) throw ErroSoap(FalhaSoap::Configuracao, "Sem memória para a requisição.");
    CURL* c = curl.get();

    // envelope must outlive curl_easy_perform, because POSTFIELDS keeps only its pointer.
    const std::string envelope = montaEnvelopeSoap12(operacao, mensagem);
    ListaCurl cabecalhos;
    adiciona(cabecalhos, "Content-Type: " + tipoConteudoSoap12(operacao));
    // Some Axis hosts route by this header even under SOAP 1.2; the others
    // ignore it.
    adiciona(cabecalhos, "SOAPAction: \"" + operacao.acao() + "\"");
    // An empty "Expect:" removes the Expect: 100-continue header that libcurl adds to larger
    // POSTs, so the body is sent at once.
    adiciona(cabecalhos, "Expect:");

    std::array<char, CURL_ERROR_SIZE> bufferErro{};
    CorpoRecebido corpo(kTamanhoMaximoXml);

    define(c, CURLOPT_ERRORBUFFER, bufferErro.data());
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which matters when calls run on
    // several threads.
    define(c, CURLOPT_NOSIGNAL, 1L);
    define(c, CURLOPT_URL, endereco.c_str());
    define(c, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are not followed; a 3xx reaches falhaHttp as a non-200 status.
    define(c, CURLOPT_FOLLOWLOCATION, 0L);
    define(c, CURLOPT_POST, 1L);
    define(c, CURLOPT_POSTFIELDS, envelope.c_str());
    define(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(envelope.size()));
    define(c, CURLOPT_HTTPHEADER, cabecalhos.get());
    define(c, CURLOPT_USERAGENT, "Fiscora");
    define(c, CURLOPT_WRITEFUNCTION, &recebeCorpo);
    define(c, CURLOPT_WRITEDATA, &corpo);
    define(c, CURLOPT_TIMEOUT_MS, static_cast<long>(transporte_.timeoutMs));
    // The same limit applies to connecting and to the whole transfer, so connecting alone may use
    // all of it.
    define(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(transporte_.timeoutMs));

    // The server is always verified: its chain against the CA file and its
    // name against the address.
    define(c, CURLOPT_SSL_VERIFYPEER, 1L);
    define(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // TLS 1.2 is the minimum. SomenteTls12 also caps the maximum at 1.2; otherwise the highest
    // version both sides support is used.
    long versaoTls = CURL_SSLVERSION_TLSv1_2;
    if (transporte_.tls == PoliticaTls::SomenteTls12) versaoTls |= CURL_SSLVERSION_MAX_TLSv1_2;
    define(c, CURLOPT_SSLVERSION, versaoTls);
    if (!transporte_.arquivoCA.empty()) {
        // Only the configured authorities: the system folder would add
        // every public CA to a trust meant for ICP-Brasil.
        define(c, CURLOPT_CAINFO, transporte_.arquivoCA.c_str());
        define(c, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }

    // The client identity straight from memory; libcurl neither copies nor
    // writes it anywhere.
    const std::string certificados = identidade_.certificadoPem + "\n" + identidade_.cadeiaPem;
    // With NOCOPY, certificados and the member key string must stay alive and unchanged until
    // curl_easy_perform returns, which they do within this scope.
    curl_blob blobCertificado{const_cast<char*>(certificados.data()),  // NOLINT
                              certificados.size(), CURL_BLOB_NOCOPY};
    curl_blob blobChave{const_cast<char*>(identidade_.chavePrivadaPem.data()),  // NOLINT
                        identidade_.chavePrivadaPem.size(), CURL_BLOB_NOCOPY};
    define(c, CURLOPT_SSLCERT_BLOB, &blobCertificado);
    define(c, CURLOPT_SSLCERTTYPE, "PEM");
    define(c, CURLOPT_SSLKEY_BLOB, &blobChave);
    define(c, CURLOPT_SSLKEYTYPE, "PEM");

    // A proxy with a host but a bad port is refused here; one with an empty host is handed to
    // defineProxy as it is.
    if (transporte_.proxy && !transporte_.proxy->host.empty() && !portaProxy(*transporte_.proxy)) {
        throw ErroSoap(FalhaSoap::Configuracao,
                       "Porta do proxy inválida: " + transporte_.proxy->porta);
    }
    if (defineProxy(c, transporte_.proxy) != CURLE_OK) {
        throw ErroSoap(FalhaSoap::Configuracao,
                       "Opção de comunicação não suportada pela libcurl (proxy).");
    }

    const CURLcode codigo = curl_easy_perform(c);
    // falhaCurl always throws, so nothing below runs after a transport error.
    if (codigo != CURLE_OK) falhaCurl(codigo, bufferErro.data(), corpo, endereco, transporte_);

    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Only 200 is accepted. Any other status, other 2xx codes included, goes to falhaHttp.
    if (status != 200) falhaHttp(status, corpo.texto, endereco);
    // A 200 whose body is only blanks and line breaks is an error, and it keeps the status.
    if (corpo.texto.find_first_not_of(" \t\r\n") == std::string::npos) {
        throw ErroSoap(FalhaSoap::Resposta,
                       "Resposta vazia do SEFAZ (" + enderecoParaLog(endereco) + ").", status);
    }
    return std::move(corpo.texto);
}

RetornoSoap ClienteSoap::chama(const std::string& endereco, const OperacaoSoap& operacao,
                               std::string_view mensagem) const {
    const std::string corpo = envia(endereco, operacao, mensagem);
    try {
        // A parse error keeps its kind but gains the address. Its status is set to 200, since
        // envia returns only after an HTTP 200.
        return RetornoSoap::analisa(corpo, operacao.retorno);
    } catch (const ErroSoap& e) {
        throw ErroSoap(e.falha(), std::string(e.what()) + " (" + enderecoParaLog(endereco) + ")",
                       200);
    }
}

}  // namespace fiscora
