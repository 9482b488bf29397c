/*
 * A local HTTPS server that answers the SEFAZ SOAP 1.2 web services for tests. It demands a client
 * certificate from the configured CA, sends every POST through atende, and records each request as
 * a PedidoRecebido. responde checks the route, action, envelope and namespaces, validates schemas
 * and event signatures, and builds a reply that envelopa wraps for the route. Tests set replies
 * and behaviour through setters that take mutex_. The distribution service keeps an NSU sequence
 * per CNPJ, with hourly limits measured on a clock tests can move forward. parou_ wakes requests
 * waiting on shutdown, on a delay or on a hold.
 */
#include "servidor_sefaz_teste.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/posse_c.h"
#include "doc_zip_teste.h"
#include "fiscal/xml_seguro.h"
#include "sefaz/assinatura_xml.h"
#include "sefaz/envelope_soap.h"
#include "sefaz/resposta_soap.h"
#include "sefaz/validador_schema.h"
#include "support/executa_programa.h"

extern char** environ;

namespace fiscora::teste {
namespace {

namespace fs = std::filesystem;

// One served path: the SOAP operation it expects and the element that wraps its replies.
struct Rota {
    std::string_view caminho;
    const OperacaoSoap* operacao;
    std::string_view resultado;  // the answer's wrapper element(s)
};

// The answers' wrappers follow the services' WSDLs.
const Rota kRotas[] = {
    {"/nfe/consulta", &kOperacaoConsultaNFe, "nfeResultMsg"},
    {"/nfe/evento", &kOperacaoRecepcaoEventoNFe, "nfeResultMsg"},
    {"/nfe/distribuicao", &kOperacaoDistribuicaoNFe, "nfeDistDFeInteresseResponse"},
    {"/cte/consulta", &kOperacaoConsultaCTe, "cteConsultaCTResult"},
};

// Linear search over kRotas. A null result makes responde throw, so an unknown path gets a 500
// Sender fault.
const Rota* rotaDe(std::string_view caminho) {
    for (const Rota& r : kRotas) {
        if (r.caminho == caminho) return &r;
    }
    return nullptr;
}

// The code gets a "soap:" prefix, so "Receiver" becomes soap:Receiver. Both texts are inserted as
// given.
std::string faultSoap12(std::string_view codigo, std::string_view motivo) {
    std::string r = R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap=")";
    r += kEspacoSoap12;
    r += R"("><soap:Body><soap:Fault><soap:Code><soap:Value>soap:)";
    r += codigo;
    r += R"(</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang="en">)";
    r += motivo;
    r += "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
    return r;
}

// The XML declaration of a text, empty without one.
std::string_view declaracao(std::string_view texto) {
    // A UTF-8 byte order mark is skipped, so a declaration after it is still found. The view
    // returned does not include the mark.
    if (texto.substr(0, 3) == "\xEF\xBB\xBF") texto.remove_prefix(3);
    if (texto.substr(0, 5) != "<?xml") return {};
    const auto fim = texto.find("?>");
    // A declaration with no closing "?>" counts as absent.
    return fim == std::string_view::npos ? std::string_view() : texto.substr(0, fim + 2);
}

// Any parse error means "not an envelope", and envelopa then wraps the text as a bare message.
bool ehEnvelope(std::string_view texto) {
    try {
        return DocumentoXml::analisa(escapaEComercialSolto(texto)).raiz().nomeLocal() == "Envelope";
    } catch (const ErroXml&) {
        return false;
    }
}

// A message element inside the SOAP 1.2 envelope of the route, or a whole
// envelope as it is.
std::string envelopa(const Rota& rota, std::string_view resposta) {
    // A reply a test supplies as a full envelope goes out byte for byte.
    if (ehEnvelope(resposta)) return std::string(resposta);
    // The reply keeps its own XML declaration, such as another encoding, and falls back to utf-8
    // only when it has none.
    std::string r(declaracao(resposta));
    if (r.empty()) r = R"(<?xml version="1.0" encoding="utf-8"?>)";
    r += R"(<soap:Envelope xmlns:soap=")";
    r += kEspacoSoap12;
    r += R"("><soap:Body><)";
    r += rota.resultado;
    r += R"( xmlns=")";
    r += rota.operacao->espacoNomes;
    r += R"(">)";
    // Only distribution replies get the extra inner result element, e.g.
    // Body/nfeDistDFeInteresseResponse/nfeDistDFeInteresseResult/retDistDFeInt.
    const bool distribuicao = rota.operacao == &kOperacaoDistribuicaoNFe;
    if (distribuicao) r += "<nfeDistDFeInteresseResult>";
    r += mensagemNua(resposta);
    if (distribuicao) r += "</nfeDistDFeInteresseResult>";
    r += "</";
    r += rota.resultado;
    r += "></soap:Body></soap:Envelope>";
    return r;
}

// The message element's bytes as they came: between the data element's
// start and end tags.
std::string mensagemBruta(std::string_view corpo, std::string_view elementoDados) {
    // Returns the exact bytes sent, not a reserialised tree, so signature checks see the signed
    // text. The start tag is the first match, and the end tag is searched from the end so an inner
    // element of the same name cannot cut it short. Returns empty when either tag is missing or
    // the end comes before the start.
    const std::string abre = "<" + std::string(elementoDados);
    const std::string fecha = "</" + std::string(elementoDados) + ">";
    const auto inicio = corpo.find(abre);
    if (inicio == std::string_view::npos) return {};
    const auto fimAbre = corpo.find('>', inicio);
    const auto fim = corpo.rfind(fecha);
    if (fimAbre == std::string_view::npos || fim == std::string_view::npos || fim < fimAbre) {
        return {};
    }
    return std::string(corpo.substr(fimAbre + 1, fim - fimAbre - 1));
}

// OPENSSL_free is a macro: named here for Posse.
void liberaTextoOpenssl(char* p) {
    OPENSSL_free(p);
}

// The client certificate's subject as a one-line distinguished name. Returns empty without a TLS
// session or a peer certificate. SSL_get1_peer_certificate returns a reference of our own, which
// Posse frees.
std::string sujeito(const SSL* ssl) {
    if (ssl == nullptr) return {};
    const Posse<X509, X509_free> cert(SSL_get1_peer_certificate(ssl));
    if (!cert) return {};
    const Posse<char, liberaTextoOpenssl> linha(
        X509_NAME_oneline(X509_get_subject_name(cert.get()), nullptr, 0));
    return linha ? linha.get() : "";
}

// The schemas of each message, under the folder of the official schemas.
std::vector<fs::path> schemasDe(const NoXml& mensagem) {
    const std::string raiz = mensagem.nomeLocal();
    if (raiz == "consSitNFe") return {"NFe/consSitNFe_v4.00.xsd"};
    if (raiz == "consSitCTe") return {"CTe/consSitCTe_v4.00.xsd"};
    if (raiz == "distDFeInt") return {"NFe/distDFeInt_v1.01.xsd"};
    if (raiz == "envEvento") {
        std::vector<fs::path> r{"NFe/envEvento_v1.00.xsd"};
        if (mensagem.texto("evento/infEvento/tpEvento").rfind("2102", 0) == 0) {
            r.emplace_back("NFe/envConfRecebto_v1.00.xsd");
        }
        return r;
    }
    return {};
}

// With no folder, no validation runs and the flags keep their defaults. schemaValido starts true
// only if some schema applies. A throwing validator marks the request checked and invalid and
// appends its message. A false return leaves the flags as they are. Validation runs on the raw
// message bytes.
void validaSchemas(const fs::path& pasta, const NoXml& mensagem, PedidoRecebido& pedido) {
    if (pasta.empty()) return;
    const auto schemas = schemasDe(mensagem);
    pedido.schemaValido = !schemas.empty();
    for (const fs::path& schema : schemas) {
        try {
            if (validaMensagemSchema(pedido.mensagem, pasta / schema.parent_path(),
                                     schema.filename().string())) {
                pedido.schemaVerificado = true;
            }
        } catch (const std::exception& e) {
            pedido.schemaVerificado = true;
            pedido.schemaValido = false;
            pedido.erroSchema += e.what();
        }
    }
}

// xmlsec1 --verify over the message in a file of its own; the Id attribute
// of infEvento registered as the ID the Reference points at.
bool verificaComXmlsec1(const std::string& mensagem, const fs::path& ca) {
    // The process id plus an atomic counter make each temporary name unique across handler threads
    // and parallel test processes.
    static std::atomic<int> contador{0};
    const fs::path arquivo =
        fs::temp_directory_path() / ("fiscora-xmlsec-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(contador.fetch_add(1)) + ".xml");
    {
        // The inner scope closes the stream, so the file is complete before xmlsec1 reads it.
        std::ofstream saida(arquivo, std::ios::binary);
        saida << mensagem;
    }
    // --id-attr lets the Reference URI resolve to infEvento's Id. --trusted-pem makes the signer's
    // certificate chain to the client CA.
    std::vector<std::string> args{"xmlsec1",       "--verify",
                                  "--id-attr:Id",  "http://www.portalfiscal.inf.br/nfe:infEvento",
                                  "--trusted-pem", ca.string(),
                                  arquivo.string()};
    // Exit status 0 means verified. The file is removed either way, and a removal error is
    // ignored.
    const bool valido = executaPrograma(std::move(args)) == 0;
    std::error_code ec;
    fs::remove(arquivo, ec);
    return valido;
}

// Not-found reply, chosen by the message's local name. The NF-e form echoes the requested chNFe;
// the CT-e form carries no key.
std::string retConsSit217(const NoXml& mensagem) {
    if (mensagem.nomeLocal() == "consSitCTe") {
        return R"(<retConsSitCTe xmlns="http://www.portalfiscal.inf.br/cte" versao="4.00">)"
               "<tpAmb>2</tpAmb><verAplic>TESTE</verAplic><cStat>217</cStat>"
               "<xMotivo>Rejeicao: CT-e nao consta na base de dados da SEFAZ</xMotivo>"
               "<cUF>35</cUF></retConsSitCTe>";
    }
    return R"(<retConsSitNFe xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00">)"
           "<tpAmb>2</tpAmb><verAplic>TESTE</verAplic><cStat>217</cStat>"
           "<xMotivo>Rejeicao: NF-e nao consta na base de dados da SEFAZ</xMotivo>"
           "<cUF>43</cUF><dhRecbto>2024-01-20T10:00:00-03:00</dhRecbto><chNFe>" +
           mensagem.texto("chNFe") + "</chNFe></retConsSitNFe>";
}

// Schema-failure reply, chosen by namespace because the message may not parse cleanly into known
// fields. The NF-e key is 44 zeros, since a malformed request may not yield one.
std::string retConsSit215(const NoXml& mensagem) {
    const bool cte = mensagem.espacoNomes() == kEspacoCTe;
    std::string r = cte ? R"(<retConsSitCTe xmlns="http://www.portalfiscal.inf.br/cte")"
                        : R"(<retConsSitNFe xmlns="http://www.portalfiscal.inf.br/nfe")";
    r += R"( versao="4.00"><tpAmb>2</tpAmb><verAplic>TESTE</verAplic><cStat>215</cStat>)"
         "<xMotivo>Rejeicao: Falha no schema XML</xMotivo><cUF>43</cUF>";
    r += cte ? "</retConsSitCTe>"
             : "<dhRecbto>2024-01-20T10:00:00-03:00</dhRecbto><chNFe>" + std::string(44, '0') +
                   "</chNFe></retConsSitNFe>";
    return r;
}

// The xMotivo SEFAZ gives for each result the tests ask for.
std::string motivoEvento(std::string_view cStat) {
    if (cStat == "135") return "Evento registrado e vinculado a NF-e";
    if (cStat == "136") return "Evento registrado, mas nao vinculado a NF-e";
    if (cStat == "573") return "Rejeicao: Duplicidade de evento";
    if (cStat == "650")
        return "Rejeicao: Evento de \"Ciencia da Emissao\" para NF-e Cancelada ou Denegada";
    if (cStat == "651")
        return "Rejeicao: Evento de \"Desconhecimento da Operacao\" para NF-e Cancelada ou "
               "Denegada";
    if (cStat == "657") return "Rejeicao: Codigo do Orgao diverge do orgao autorizador";
    if (cStat == "297") return "Rejeicao: Assinatura difere do calculado";
    return "Rejeicao: " + std::string(cStat);
}

// `cStat` empty: 135 when the signature verifies, 297 otherwise.
std::string retEnvEvento(const NoXml& mensagem, const PedidoRecebido& pedido, std::string cStat) {
    std::string r = R"(<retEnvEvento xmlns="http://www.portalfiscal.inf.br/nfe" versao="1.00">)"
                    "<idLote>" +
                    mensagem.texto("idLote") +
                    "</idLote><tpAmb>2</tpAmb><verAplic>AN_TESTE</verAplic><cOrgao>91</cOrgao>";
    if (!pedido.schemaValido && pedido.schemaVerificado) {
        return r +
               "<cStat>215</cStat><xMotivo>Rejeicao: Falha no schema XML</xMotivo>"
               "</retEnvEvento>";
    }
    const NoXml inf = mensagem.filho("evento/infEvento");
    if (!pedido.assinaturaValida) cStat = "297";
    if (cStat.empty()) cStat = "135";
    const bool registrado = cStat == "135" || cStat == "136";
    r += "<cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo><retEvento versao=\"1.00\">"
         "<infEvento><tpAmb>2</tpAmb><verAplic>AN_TESTE</verAplic><cOrgao>91</cOrgao>";
    r += "<cStat>" + cStat + "</cStat><xMotivo>" + motivoEvento(cStat) + "</xMotivo>";
    r += "<chNFe>" + inf.texto("chNFe") + "</chNFe><tpEvento>" + inf.texto("tpEvento") +
         "</tpEvento><nSeqEvento>" + inf.texto("nSeqEvento") +
         "</nSeqEvento><dhRegEvento>2024-01-20T10:30:00-03:00</dhRegEvento>";
    if (registrado) r += "<nProt>891240000000" + cStat + "</nProt>";
    r += "</infEvento></retEvento></retEnvEvento>";
    return r;
}

// Left-pads with zeros to 15 digits, e.g. 42 gives "000000000000042".
std::string nsu15(std::size_t n) {
    std::string t = std::to_string(n);
    return std::string(15 - t.size(), '0') + t;
}

// Empty text or any non-digit gives 0, which callers treat as "no NSU". "000000000000007" gives 7.
std::size_t nsuNumero(std::string_view t) {
    std::size_t n = 0;
    for (const char c : t) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return n;
}

std::string retDistDFeInt(std::string_view cStat, std::string_view xMotivo, std::string_view ultNSU,
                          std::string_view maxNSU, std::string_view lote = {}) {
    std::string r = R"(<retDistDFeInt xmlns="http://www.portalfiscal.inf.br/nfe" versao="1.01">)"
                    "<tpAmb>2</tpAmb><verAplic>AN_TESTE</verAplic><cStat>";
    r += cStat;
    r += "</cStat><xMotivo>";
    r += xMotivo;
    r += "</xMotivo><dhResp>2024-01-20T10:00:00-03:00</dhResp><ultNSU>";
    r += ultNSU;
    r += "</ultNSU><maxNSU>";
    r += maxNSU;
    r += "</maxNSU>";
    // loteDistDFeInt appears only when there are documents to carry.
    if (!lote.empty()) {
        r += "<loteDistDFeInt>";
        r += lote;
        r += "</loteDistDFeInt>";
    }
    r += "</retDistDFeInt>";
    return r;
}

}  // namespace

// Reads a file in binary from the FISCORA_RESPOSTAS_SEFAZ folder and throws if it cannot be
// opened.
std::string dadoTeste(const std::string& nome) {
    std::ifstream in(fs::path(FISCORA_RESPOSTAS_SEFAZ) / nome, std::ios::binary);
    if (!in) throw std::runtime_error("dado de teste ausente: " + nome);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The setup lambda captures the path strings by reference and runs while SSLServer is being built.
// If it returns false the server is invalid, and the check below throws.
ServidorSefazTeste::ServidorSefazTeste(OpcoesServidor opcoes) : opcoes_(std::move(opcoes)) {
    const std::string cert = opcoes_.certificado.string();
    const std::string chave = opcoes_.chave.string();
    const std::string ca = opcoes_.caClientes.string();
    servidor_ = std::make_unique<httplib::SSLServer>([&](SSL_CTX& ctx) {
        SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
        if (SSL_CTX_use_certificate_chain_file(&ctx, cert.c_str()) != 1) return false;
        if (SSL_CTX_use_PrivateKey_file(&ctx, chave.c_str(), SSL_FILETYPE_PEM) != 1) return false;
        if (SSL_CTX_load_verify_locations(&ctx, ca.c_str(), nullptr) != 1) return false;
        // The CA list goes into the certificate request, so clients offer a certificate from that
        // CA.
        SSL_CTX_set_client_CA_list(&ctx, SSL_load_client_CA_file(ca.c_str()));
        // Like SEFAZ: no client certificate, or one we do not trust, ends
        // the handshake.
        SSL_CTX_set_verify(&ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        return true;
    });
    if (!servidor_->is_valid()) throw std::runtime_error("servidor de teste: TLS inválido");
    // Every POST path goes to atende; no other method is registered.
    servidor_->Post(
        ".*", [this](const httplib::Request& req, httplib::Response& res) { atende(req, res); });
    // Loopback only, on an ephemeral port chosen before the thread starts, so endereco works as
    // soon as the constructor returns.
    porta_ = servidor_->bind_to_any_port("127.0.0.1");
    if (porta_ <= 0) throw std::runtime_error("servidor de teste: sem porta");
    linha_ = std::thread([this] { servidor_->listen_after_bind(); });
    // stop() does nothing to a server that is not running yet; stopping
    // before this point would leave the thread in accept() for good.
    while (!servidor_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Stops and joins here, so no handler thread outlives the members it uses.
ServidorSefazTeste::~ServidorSefazTeste() {
    para();
}

// parando_ is set under the lock so waiters checking their predicates cannot miss it. The notify
// releases /lento, delayed and held distribution requests before stop() and join().
void ServidorSefazTeste::para() {
    {
        const std::lock_guard trava(mutex_);
        parando_ = true;
    }
    parou_.notify_all();
    if (servidor_) servidor_->stop();
    if (linha_.joinable()) linha_.join();
}

std::string ServidorSefazTeste::endereco(std::string_view caminho) const {
    return "https://127.0.0.1:" + std::to_string(porta_) + std::string(caminho);
}

// Points the four services of the settings at this server's routes.
ConfigWebServices ServidorSefazTeste::enderecos() const {
    ConfigWebServices w;
    w.NFeConsultaProtocolo4 = endereco("/nfe/consulta");
    w.NFeDistribuicaoDFe = endereco("/nfe/distribuicao");
    w.NFeRecepcaoEvento4 = endereco("/nfe/evento");
    w.CTeConsultaV4 = endereco("/cte/consulta");
    return w;
}

// One fixed reply per key; a new one replaces the old.
void ServidorSefazTeste::respostaConsulta(const std::string& chave, std::string resposta) {
    const std::lock_guard trava(mutex_);
    consultas_[chave] = std::move(resposta);
}

// A non-empty fixed event reply overrides every computed event reply, whatever the signature check
// found.
void ServidorSefazTeste::respostaEvento(std::string resposta) {
    const std::lock_guard trava(mutex_);
    evento_ = std::move(resposta);
}

void ServidorSefazTeste::respostaDistribuicao(std::string resposta) {
    const std::lock_guard trava(mutex_);
    distribuicao_ = std::move(resposta);
}

// Replaces the queue. Each event request takes one code from the front; once the queue is empty
// the reply is 135, or 297 for a bad signature.
void ServidorSefazTeste::proximosEventos(std::vector<std::string> cStats) {
    const std::lock_guard trava(mutex_);
    proximosEventos_.assign(cStats.begin(), cStats.end());
}

// Compression runs outside the lock. Documents are appended, so with 3 already queued the new ones
// get NSUs 4, 5 and so on, unless nsuServido sets the NSU attribute.
void ServidorSefazTeste::acrescentaDocumentos(const std::string& cnpj,
                                              std::vector<DocumentoServido> documentos) {
    // Packed here, once: answering stays cheap however often it is asked.
    std::vector<std::string> zips;
    zips.reserve(documentos.size());
    for (const DocumentoServido& d : documentos) zips.push_back(docZip(d.xml));
    const std::lock_guard trava(mutex_);
    SequenciaEmpresa& s = sequencias_[cnpj];
    for (std::size_t i = 0; i < documentos.size(); ++i) {
        s.docZips.push_back(std::move(zips[i]));
        s.schemas.push_back(std::move(documentos[i].schema));
        s.nsusServidos.push_back(std::move(documentos[i].nsuServido));
    }
}

// Documents returned for a consChNFe query of this key; replaces any earlier list.
void ServidorSefazTeste::documentosDaChave(const std::string& cnpj, const std::string& chave,
                                           std::vector<DocumentoServido> documentos) {
    const std::lock_guard trava(mutex_);
    sequencias_[cnpj].porChave[chave] = std::move(documentos);
}

int ServidorSefazTeste::consultasAvulsas(const std::string& cnpj) const {
    const std::lock_guard trava(mutex_);
    const auto it = sequencias_.find(cnpj);
    return it == sequencias_.end() ? 0 : it->second.consultasAvulsas;
}

// From now on the CNPJ's sequence answers 138 with no documents and a maxNSU always ahead.
void ServidorSefazTeste::estagna(const std::string& cnpj) {
    const std::lock_guard trava(mutex_);
    sequencias_[cnpj].estagnada = true;
}

// Caps the documents in one distNSU reply.
void ServidorSefazTeste::loteMaximo(int documentos) {
    const std::lock_guard trava(mutex_);
    loteMaximo_ = documentos;
}

void ServidorSefazTeste::atrasoDistribuicao(std::chrono::milliseconds atraso) {
    const std::lock_guard trava(mutex_);
    atraso_ = atraso;
}

// While set, distribution requests wait in responde until released or stopped.
void ServidorSefazTeste::retemDistribuicao() {
    const std::lock_guard trava(mutex_);
    retendo_ = true;
}

void ServidorSefazTeste::liberaDistribuicao() {
    {
        const std::lock_guard trava(mutex_);
        retendo_ = false;
    }
    parou_.notify_all();
}

// True only if some request has been held since the start. A timeout, or a stop with none held,
// gives false.
bool ServidorSefazTeste::esperaDistribuicaoRetida(std::chrono::seconds limite) {
    std::unique_lock trava(mutex_);
    return parou_.wait_for(trava, limite, [this] { return retidas_ > 0 || parando_; }) &&
           retidas_ > 0;
}

// The shifted clock, the same one the distribution limits use.
std::chrono::sys_seconds ServidorSefazTeste::agora() const {
    const std::lock_guard trava(mutex_);
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) +
           deslocamento_;
}

// Lets tests get past the one-hour waits without sleeping.
void ServidorSefazTeste::avancaRelogio(std::chrono::seconds quanto) {
    const std::lock_guard trava(mutex_);
    deslocamento_ += quanto;
}

int ServidorSefazTeste::consultasDistribuicao(const std::string& cnpj) const {
    const std::lock_guard trava(mutex_);
    const auto it = sequencias_.find(cnpj);
    return it == sequencias_.end() ? 0 : it->second.consultas;
}

int ServidorSefazTeste::consumosIndevidos(const std::string& cnpj) const {
    const std::lock_guard trava(mutex_);
    const auto it = sequencias_.find(cnpj);
    return it == sequencias_.end() ? 0 : it->second.indevidos;
}

// Called with the mutex held.
std::string ServidorSefazTeste::respondeDistribuicao(const NoXml& mensagem) {
    // The CPF is used when there is no CNPJ. operator[] creates an empty sequence for an unknown
    // one, so its maxNSU is 0.
    std::string cnpj = mensagem.texto("CNPJ");
    if (cnpj.empty()) cnpj = mensagem.texto("CPF");
    SequenciaEmpresa& s = sequencias_[cnpj];
    const std::string maxNSU = nsu15(s.docZips.size());
    // NSUs are 1-based indexes into the three parallel vectors.
    auto docZipDe = [&](std::size_t nsu) {
        const std::string& servido = s.nsusServidos[nsu - 1];
        return "<docZip NSU=\"" + (servido.empty() ? nsu15(nsu) : servido) + "\" schema=\"" +
               s.schemas[nsu - 1] + "\">" + s.docZips[nsu - 1] + "</docZip>";
    };
    const auto agora =
        std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) + deslocamento_;
    const NoXml cons = mensagem.filho("consNSU");
    const NoXml porChave = mensagem.filho("consChNFe");
    if (cons || porChave) {
        // Single-document queries: 20 an hour, then misuse and the block.
        ++s.consultasAvulsas;
        // A sliding one-hour window: old times are dropped, then this query is counted even if it
        // is refused. The 21st query within an hour gets 656, and so does any query while blocked;
        // each refusal moves the block to one hour from now.
        std::erase_if(s.avulsas, [&](auto m) { return m + std::chrono::hours(1) <= agora; });
        s.avulsas.push_back(agora);
        if (s.avulsas.size() > 20 || (s.bloqueadaAte && agora < *s.bloqueadaAte)) {
            ++s.indevidos;
            s.bloqueadaAte = agora + std::chrono::hours(1);
            return retDistDFeInt("656", "Rejeicao: Consumo Indevido", s.ultimoNSURespondido,
                                 "000000000000000");
        }
    }
    // Key documents are numbered after the sequence but not added to it. With 5 queued they get
    // NSUs 6 and 7 on every query, and they are compressed again each time.
    if (porChave) {
        const auto it = s.porChave.find(porChave.texto("chNFe"));
        if (it == s.porChave.end() || it->second.empty()) {
            return retDistDFeInt("137", "Nenhum documento localizado", maxNSU, maxNSU);
        }
        std::string lote;
        std::size_t nsu = s.docZips.size();
        for (const DocumentoServido& d : it->second) {
            lote += "<docZip NSU=\"" + nsu15(++nsu) + "\" schema=\"" + d.schema + "\">" +
                    docZip(d.xml) + "</docZip>";
        }
        return retDistDFeInt("138", "Documento localizado", maxNSU, maxNSU, lote);
    }
    if (cons) {
        const std::size_t nsu = nsuNumero(cons.texto("NSU"));
        // An out-of-range or malformed NSU gives 137 echoing it, with 0 for malformed.
        if (nsu == 0 || nsu > s.docZips.size()) {
            return retDistDFeInt("137", "Nenhum documento localizado", nsu15(nsu), maxNSU);
        }
        return retDistDFeInt("138", "Documento localizado", nsu15(nsu), maxNSU, docZipDe(nsu));
    }
    // A message with none of the three query forms gets 137.
    if (!mensagem.filho("distNSU")) {
        return retDistDFeInt("137", "Nenhum documento localizado", maxNSU, maxNSU);
    }
    ++s.consultas;
    // distNSU is refused while blocked, or within an hour of a reply that reached the end of the
    // sequence. Each refusal renews the block.
    const bool bloqueada = s.bloqueadaAte && agora < *s.bloqueadaAte;
    const bool cedo = s.semMaisEm && agora < *s.semMaisEm + std::chrono::hours(1);
    if (bloqueada || cedo) {
        ++s.indevidos;
        s.bloqueadaAte = agora + std::chrono::hours(1);
        return retDistDFeInt(
            "656",
            "Rejeicao: Consumo Indevido (Deve ser aguardado 1 hora para efetuar "
            "nova solicitacao caso nao existam mais documentos a serem pesquisados. "
            "Tente apos 1 hora)",
            s.ultimoNSURespondido, "000000000000000");
    }
    // A malformed or missing ultNSU counts as 0, so reading starts from the first document.
    const std::size_t desde = nsuNumero(mensagem.texto("distNSU/ultNSU"));
    if (s.estagnada) {
        // ultNSU stays where the client is, and maxNSU is always 10 ahead. E.g. ultNSU 3 with 5
        // documents gives ult 3 and max 15.
        return retDistDFeInt("138", "Documento(s) localizado(s)", nsu15(desde),
                             nsu15(std::max(desde, s.docZips.size()) + 10));
    }
    std::string lote;
    std::size_t ultimo = desde;
    // Example: ultNSU 0, 7 documents, limit 5 gives NSUs 1 to 5 with ult 5 and max 7. The next
    // query from 5 gets 6 and 7 and sets semMaisEm, so a third query within the hour gets 656.
    for (std::size_t nsu = desde + 1;
         nsu <= s.docZips.size() && nsu <= desde + static_cast<std::size_t>(loteMaximo_); ++nsu) {
        lote += docZipDe(nsu);
        ultimo = nsu;
    }
    // Nothing past the client's NSU: 137 with ultNSU raised to maxNSU, and the one-hour wait
    // starts.
    if (lote.empty()) {
        s.semMaisEm = agora;
        s.ultimoNSURespondido = maxNSU;
        return retDistDFeInt("137", "Nenhum documento localizado", maxNSU, maxNSU);
    }
    s.ultimoNSURespondido = nsu15(ultimo);
    if (ultimo == s.docZips.size()) s.semMaisEm = agora;
    return retDistDFeInt("138", "Documento(s) localizado(s)", nsu15(ultimo), maxNSU, lote);
}

// Used as the Content-Type of every SOAP reply, faults included.
void ServidorSefazTeste::tipoConteudoResposta(std::string tipo) {
    const std::lock_guard trava(mutex_);
    tipoConteudo_ = std::move(tipo);
}

std::vector<PedidoRecebido> ServidorSefazTeste::pedidos() const {
    const std::lock_guard trava(mutex_);
    return pedidos_;
}

// Headers, body, client subject and TLS version are captured before any routing, so even refused
// requests are recorded.
void ServidorSefazTeste::atende(const httplib::Request& req, httplib::Response& res) {
    PedidoRecebido pedido;
    pedido.caminho = req.path;
    pedido.tipoConteudo = req.get_header_value("Content-Type");
    pedido.soapAction = req.get_header_value("SOAPAction");
    pedido.corpo = req.body;
    pedido.sujeitoCliente = sujeito(req.ssl);
    if (req.ssl != nullptr) pedido.versaoTls = SSL_get_version(req.ssl);

    std::string tipo;
    {
        const std::lock_guard trava(mutex_);
        tipo = tipoConteudo_;
    }
    // Recorded at once, so tests can see it arrived, then held until stop or 30 seconds, then 503.
    // It returns before the final push, so it is recorded only once.
    if (req.path == "/lento") {
        std::unique_lock trava(mutex_);
        pedidos_.push_back(pedido);
        parou_.wait_for(trava, std::chrono::seconds(30), [this] { return parando_; });
        res.status = 503;
        return;
    }
    if (req.path == "/indisponivel") {
        res.status = 503;
        res.set_content("<html><body>Service Unavailable</body></html>", "text/html");
    } else if (req.path == "/falha") {
        res.status = 500;
        res.set_content(faultSoap12("Receiver", "Server was unable to process request."), tipo);
    } else {
        // Any exception from responde (route, action, XML or namespace) becomes a 500 Sender fault
        // whose reason is the exception's message.
        try {
            res.set_content(responde(req.path, pedido), tipo);
            res.status = 200;
        } catch (const std::exception& e) {
            res.status = 500;
            res.set_content(faultSoap12("Sender", e.what()), tipo);
        }
    }
    // Recorded after the reply is built, so the schema and signature flags set by responde are
    // included.
    const std::lock_guard trava(mutex_);
    pedidos_.push_back(std::move(pedido));
}

std::string ServidorSefazTeste::responde(const std::string& caminho, PedidoRecebido& pedido) {
    const Rota* rota = rotaDe(caminho);
    if (rota == nullptr) throw std::runtime_error("Unknown path " + caminho);
    // ASP.NET hosts route by the action parameter and refuse without it.
    const std::string acao = "action=\"" + rota->operacao->acao() + "\"";
    if (pedido.tipoConteudo.rfind("application/soap+xml", 0) != 0 ||
        pedido.tipoConteudo.find(acao) == std::string::npos) {
        throw std::runtime_error(
            "Unable to handle request without a valid action parameter. Please supply a valid "
            "soap action.");
    }
    const DocumentoXml envelope = DocumentoXml::analisa(pedido.corpo);
    if (envelope.raiz().nomeLocal() != "Envelope" ||
        envelope.raiz().espacoNomes() != kEspacoSoap12) {
        throw std::runtime_error("VersionMismatch: SOAP 1.2 expected");
    }
    // Body, then the operation's wrapper if it has one, then the data element, which must be in
    // the operation's namespace. The message is its first child.
    NoXml dados = envelope.raiz().filho("Body");
    if (!rota->operacao->envoltorio.empty()) dados = dados.filho(rota->operacao->envoltorio);
    dados = dados.filho(rota->operacao->elementoDados);
    if (!dados || dados.espacoNomes() != rota->operacao->espacoNomes) {
        throw std::runtime_error("Data element missing or in the wrong namespace");
    }
    const NoXml mensagem = dados.primeiroFilho();
    pedido.raizMensagem = mensagem.nomeLocal();
    // Raw bytes, so schema and signature checks see exactly what was sent.
    pedido.mensagem = mensagemBruta(pedido.corpo, rota->operacao->elementoDados);
    validaSchemas(opcoes_.pastaSchemas, mensagem, pedido);

    std::string resposta;
    if (pedido.raizMensagem == "envEvento") {
        pedido.assinaturaVerificada = true;
        // The built-in check always runs; xmlsec1 runs as well when the options ask for it. Both
        // run before the lock, so the external process does not stall other requests.
        pedido.assinaturaValida = verificaAssinaturaXml(pedido.mensagem, &pedido.erroAssinatura);
        if (opcoes_.verificaComXmlsec1) {
            pedido.xmlsec1Verificado = true;
            pedido.xmlsec1Valido = verificaComXmlsec1(pedido.mensagem, opcoes_.caClientes);
        }
        const std::lock_guard trava(mutex_);
        if (!evento_.empty()) {
            resposta = evento_;
        } else {
            std::string cStat;
            if (!proximosEventos_.empty()) {
                cStat = proximosEventos_.front();
                proximosEventos_.pop_front();
            }
            resposta = retEnvEvento(mensagem, pedido, cStat);
        }
    } else if (pedido.raizMensagem == "distDFeInt") {
        // The delay waits on parou_ with parando_ as the condition, so stopping cuts it short.
        std::chrono::milliseconds atraso;
        {
            const std::lock_guard trava(mutex_);
            atraso = atraso_;
        }
        if (atraso.count() > 0) {
            std::unique_lock trava(mutex_);
            parou_.wait_for(trava, atraso, [this] { return parando_; });
        }
        std::unique_lock trava(mutex_);
        // A held request raises retidas_ and wakes esperaDistribuicaoRetida, then waits for
        // release or stop. respondeDistribuicao then runs with the lock still held, as it
        // requires.
        if (retendo_) {
            ++retidas_;
            parou_.notify_all();
            parou_.wait(trava, [this] { return !retendo_ || parando_; });
        }
        resposta = distribuicao_.empty() ? respondeDistribuicao(mensagem) : distribuicao_;
    } else if (pedido.schemaVerificado && !pedido.schemaValido) {
        resposta = retConsSit215(mensagem);
    } else {
        // A fixed reply for the key wins; otherwise the reply is 217 not-found.
        const std::string chave =
            mensagem.texto(pedido.raizMensagem == "consSitCTe" ? "chCTe" : "chNFe");
        const std::lock_guard trava(mutex_);
        const auto it = consultas_.find(chave);
        resposta = it != consultas_.end() ? it->second : retConsSit217(mensagem);
    }
    return envelopa(*rota, resposta);
}

}  // namespace fiscora::teste
