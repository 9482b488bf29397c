/*
 * Uploads one file to an FTP server with libcurl. destinoFtp turns the backup settings into a
 * DestinoFtp and parses the port text. enviaBackupFtp opens the local file and builds a URL whose
 * folder steps and file name endereco escapes one by one. It then sets up one easy handle, limited
 * to FTP, with timeouts and optionally required TLS, and performs the upload. Every failure is
 * thrown as a message, caught once, and written to both the journal and an error box, and the
 * function returns false.
 */
#include "output/envio_ftp.h"

#include <curl/curl.h>

#include <charconv>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "core/posse_c.h"

namespace fiscora {
namespace {

// curl_global_init must run once per process before any easy handle is made; call_once keeps
// concurrent callers from running it twice.
void iniciaCurl() {
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using Curl = Posse<CURL, curl_easy_cleanup>;

// The text returned by curl_easy_escape must be released with curl_free, hence this deleter for
// Posse.
void liberaTexto(char* p) {
    curl_free(p);
}
using TextoCurl = Posse<char, liberaTexto>;

void fechaArquivo(std::FILE* f) {
    std::fclose(f);
}
using Arquivo = Posse<std::FILE, fechaArquivo>;

// Gives every upload failure one exception type, which reaches the single catch in enviaBackupFtp.
struct ErroFtp : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Percent-encodes one URL piece; the text is copied into the returned std::string before the curl
// buffer is freed at scope exit, and a null result means curl could not allocate it.
std::string escapa(CURL* curl, std::string_view parte) {
    const TextoCurl t(curl_easy_escape(curl, parte.data(), static_cast<int>(parte.size())));
    if (!t) throw ErroFtp("sem memória");
    return t.get();
}

// ftp://host:port/<folder>/<name>. Each folder step is escaped on its own, so
// that nothing in a name becomes a URL's syntax; a leading '/' (an absolute
// folder) is sent as %2F, which is how an FTP URL says "from the root".
std::string endereco(CURL* curl, const DestinoFtp& d, const std::string& nome) {
    std::string url = std::string("ftp://") + d.host + ":" + std::to_string(d.porta) + "/";
    std::string_view pasta = d.diretorio;
    if (!pasta.empty() && pasta.front() == '/') {
        url += "%2F";
        pasta.remove_prefix(1);
    }
    while (!pasta.empty()) {
        const auto barra = pasta.find('/');
        const std::string_view passo = pasta.substr(0, barra);
        if (!passo.empty()) url += escapa(curl, passo) + "/";
        if (barra == std::string_view::npos) break;
        pasta.remove_prefix(barra + 1);
    }
    return url + escapa(curl, nome);
}

// Known curl codes get a message naming the user's host, port or folder; the refused-upload
// message adds the server's last reply code.
std::string textoErro(CURLcode codigo, long resposta, const char* detalhe, const DestinoFtp& d) {
    switch (codigo) {
        case CURLE_LOGIN_DENIED:
            return "Usuário ou senha não aceitos pelo servidor FTP.";
        case CURLE_REMOTE_ACCESS_DENIED:
            return "Diretório [ " + d.diretorio + " ] não encontrado ou sem permissão no servidor.";
        case CURLE_COULDNT_RESOLVE_HOST:
            return "Servidor FTP [ " + d.host + " ] não encontrado.";
        case CURLE_COULDNT_CONNECT:
            return "Não foi possível conectar ao servidor FTP [ " + d.host + ":" +
                   std::to_string(d.porta) + " ].";
        case CURLE_USE_SSL_FAILED:
            return "O servidor FTP não aceitou a conexão segura (TLS).";
        case CURLE_PEER_FAILED_VERIFICATION:
            return "O certificado do servidor FTP não foi reconhecido.";
        case CURLE_UPLOAD_FAILED:
            return "O servidor FTP recusou o arquivo (resposta " + std::to_string(resposta) + ").";
        default:
            break;
    }
    // Any other code falls back to the text curl wrote into the error buffer or, when that stayed
    // empty, to curl's generic description of the code.
    std::string texto =
        detalhe != nullptr && *detalhe != '\0' ? detalhe : curl_easy_strerror(codigo);
    return texto;
}

}  // namespace

DestinoFtp destinoFtp(const ConfigBackup& backup) {
    DestinoFtp d;
    d.host = backup.FTPHost;
    d.textoPorta = backup.FTPPorta;
    int porta = 0;
    const char* fim = backup.FTPPorta.data() + backup.FTPPorta.size();
    // The port must fill the whole text and lie in 1..65535: '2121' gives 2121, while '', '0',
    // '21a' and '70000' all give 21; textoPorta keeps the raw text for the journal.
    const auto [ptr, erro] = std::from_chars(backup.FTPPorta.data(), fim, porta);
    d.porta = erro == std::errc() && ptr == fim && porta > 0 && porta < 65536 ? porta : 21;
    d.usuario = backup.FTPUsuario;
    d.senha = backup.FTPSenha;
    d.tls = backup.FTPSSL;
    d.diretorio = backup.FTPDiretorio;
    d.arquivoCA = backup.FTPCAFile;
    return d;
}

bool enviaBackupFtp(const DestinoFtp& destino, const std::filesystem::path& arquivo,
                    Journal& journal, Prompt& prompt) {
    journal.limpa();
    journal.adiciona("Conectando ao FTP [ " + destino.host + ":" + destino.textoPorta + " ]");
    try {
        // The local file is opened before any network work, so an unreadable file fails without
        // contacting the server; declared before the curl handle, it is closed after the handle is
        // cleaned up.
        const Arquivo origem(std::fopen(arquivo.c_str(), "rb"));
        if (!origem) throw ErroFtp("Arquivo [ " + arquivo.string() + " ] não pôde ser lido.");
        std::error_code erroTamanho;
        // A size that cannot be read is not an error: the upload then goes without a declared
        // size.
        const auto tamanho = std::filesystem::file_size(arquivo, erroTamanho);
        iniciaCurl();
        const Curl curl(curl_easy_init());
        if (!curl) throw ErroFtp("sem memória");
        CURL* c = curl.get();
        const std::string url = endereco(c, destino, arquivo.filename().string());
        // Zero-filled so that, after a failure, an empty buffer tells textoErro that curl left no
        // detail.
        char detalhe[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detalhe);
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        // The handle accepts only the FTP protocol for this URL.
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(c, CURLOPT_USERNAME, destino.usuario.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, destino.senha.c_str());
        // Keeps curl from using signals for its timeouts.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
        // A stalled transfer ends instead of hanging the tab for good.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // With the limit above, a transfer slower than 1 byte per second for 120 seconds is
        // aborted.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 120L);
        // One CWD to the whole folder path instead of one per step, and no remote folder is
        // created, so a missing folder makes the upload fail.
        curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
        curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS,
                         static_cast<long>(CURLFTP_CREATE_DIR_NONE));
        if (destino.tls) {
            // CURLUSESSL_ALL makes TLS mandatory, failing the transfer rather than going on in
            // plain FTP; TLS 1.2 is the lowest version accepted.
            curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
            curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
            if (!destino.arquivoCA.empty()) {
                // Set only when a file is configured; otherwise curl keeps its default certificate
                // authorities.
                curl_easy_setopt(c, CURLOPT_CAINFO, destino.arquivoCA.c_str());
            }
        }
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        // With no read callback set, curl reads the upload itself from this FILE*.
        curl_easy_setopt(c, CURLOPT_READDATA, origem.get());
        if (!erroTamanho) {
            curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(tamanho));
        }
        journal.adiciona("Abrindo diretório [ " + destino.diretorio + " ]");
        journal.adiciona("Enviando arquivo [ " + arquivo.string() + " ]");
        // Blocks until the upload ends; the journal lines above are written before it starts.
        const CURLcode codigo = curl_easy_perform(c);
        if (codigo != CURLE_OK) {
            long resposta = 0;
            // The server's last reply code, which only the refused-upload message uses.
            curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resposta);
            throw ErroFtp(textoErro(codigo, resposta, detalhe, destino));
        }
    } catch (const std::exception& e) {
        journal.adiciona(std::string("Erro na transferência!.") + e.what(), CorJornal::Vermelho);
        prompt.erro(std::string("Erro na transferência.\n") + e.what());
        return false;
    }
    journal.adiciona("Transferência efetuada com sucesso.");
    prompt.informacao("Transferência efetuada com sucesso.");
    return true;
}

}  // namespace fiscora
