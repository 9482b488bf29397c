#pragma once
// Our stand-in for the SEFAZ web services: an HTTPS server on 127.0.0.1
// (ephemeral port) that demands a client certificate issued by the test CA,
// routes by path and SOAP action, validates every request message against
// the official schemas, verifies the signatures of events, and answers from
// fixtures. It runs in a thread of its own and stops with the object.
//
// Paths: /nfe/consulta, /nfe/evento, /nfe/distribuicao, /cte/consulta (each
// with its action); /lento answers only when the server stops; /falha
// answers HTTP 500 with a SOAP Fault; /indisponivel answers HTTP 503 with an
// HTML page.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/configuracao.h"

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace fiscora {
class NoXml;
}

namespace fiscora::teste {

// One request as the server saw it.
struct PedidoRecebido {
    std::string caminho;
    std::string tipoConteudo;
    std::string soapAction;         // the SOAPAction header, when sent
    std::string corpo;              // the whole envelope
    std::string mensagem;           // the message element, bytes as sent
    std::string raizMensagem;       // its local name (consSitNFe, envEvento, ...)
    std::string sujeitoCliente;     // subject of the client certificate
    std::string versaoTls;          // "TLSv1.2", "TLSv1.3"
    bool schemaVerificado = false;  // a schema for the message was found
    bool schemaValido = false;
    std::string erroSchema;
    bool assinaturaVerificada = false;  // events only
    bool assinaturaValida = false;
    std::string erroAssinatura;
    bool xmlsec1Verificado = false;  // when OpcoesServidor::verificaComXmlsec1
    bool xmlsec1Valido = false;
};

struct OpcoesServidor {
    std::filesystem::path certificado;  // the server's certificate (PEM)
    std::filesystem::path chave;        // its private key (PEM)
    std::filesystem::path caClientes;   // client certificates must chain to it
    // The folder with NFe/ and CTe/ of the official schemas; requests are
    // validated when it exists.
    std::filesystem::path pastaSchemas;
    // Events are also checked with the xmlsec1 command against caClientes.
    bool verificaComXmlsec1 = false;
};

// One document of a company's distribution sequence: its schema name as
// SEFAZ gives it ("procNFe_v4.00.xsd", "resNFe_v1.01.xsd",
// "resEvento_v1.01.xsd", "procEventoNFe_v1.00.xsd") and the XML.
struct DocumentoServido {
    std::string schema;
    std::string xml;
    // The NSU attribute as served, when it must not be the document's place
    // in the sequence (a malformed one, say).
    std::string nsuServido = {};
};

class ServidorSefazTeste {
public:
    explicit ServidorSefazTeste(OpcoesServidor opcoes);
    ServidorSefazTeste(const ServidorSefazTeste&) = delete;
    ServidorSefazTeste& operator=(const ServidorSefazTeste&) = delete;
    ~ServidorSefazTeste();

    int porta() const { return porta_; }
    // "https://127.0.0.1:<port>" + caminho.
    std::string endereco(std::string_view caminho) const;
    // The section WebServices that sends every service to this server.
    ConfigWebServices enderecos() const;

    // The answer to the consultation of `chave` (NF-e or CT-e): the message
    // element (retConsSit...), wrapped here in a SOAP 1.2 envelope, or a
    // whole envelope sent as it is. Unknown keys get 217.
    void respostaConsulta(const std::string& chave, std::string resposta);
    // The answer to every event lot (retEnvEvento or a whole envelope).
    // Without one, lots are answered 128 with the event registered (135), or
    // 297 when its signature does not verify.
    void respostaEvento(std::string resposta);
    // The cStat of the next event results, one per lot, in order (135, 136,
    // 573, 650, 651, 657, ...); once used up, events are answered as above.
    void proximosEventos(std::vector<std::string> cStats);
    // The answer to every distribution request, whatever it asks. Without
    // one, the sequences below answer, and 137 where there is none.
    void respostaDistribuicao(std::string resposta);

    // The distribution sequence of a company: documents appended get the
    // next NSUs (1, 2, ...). distNSU answers up to `loteMaximo` documents
    // after the NSU asked, with ultNSU the last one given and maxNSU the
    // company's last; 137 when there is nothing after it. The one-hour rule:
    // a distNSU within an hour of an answer that had nothing more (137, or
    // ultNSU equal to maxNSU), or while the company is blocked, is answered
    // 656 with the last ultNSU answered and blocks the company for an hour
    // from then. The hour runs on the server's clock.
    void acrescentaDocumentos(const std::string& cnpj, std::vector<DocumentoServido> documentos);
    // What consChNFe of `chave` answers for the company (138 with these
    // documents, under NSUs after the sequence's); 137 for a key without
    // any. Queries by key or by one NSU are limited to 20 an hour per
    // company: the 21st is answered 656 and blocks it for an hour.
    void documentosDaChave(const std::string& cnpj, const std::string& chave,
                           std::vector<DocumentoServido> documentos);
    // How many consChNFe and consNSU requests the company sent.
    int consultasAvulsas(const std::string& cnpj) const;
    // From now on the company's distNSU is answered 138 with no document,
    // ultNSU the NSU asked and maxNSU beyond it: an answer that announces
    // more and never moves forward.
    void estagna(const std::string& cnpj);
    void loteMaximo(int documentos);
    // Each distribution answer waits this long first (lets a test stop a
    // program in the middle of a run).
    void atrasoDistribuicao(std::chrono::milliseconds atraso);
    // From now on each distribution answer is held until liberaDistribuicao
    // (or the server stops): a test acts while the program is known to be
    // waiting for it. esperaDistribuicaoRetida returns once an answer is
    // held, false after `limite` without one.
    void retemDistribuicao();
    void liberaDistribuicao();
    bool esperaDistribuicaoRetida(std::chrono::seconds limite = std::chrono::seconds(120));
    // The server's clock: the system's plus what the test moved it.
    std::chrono::sys_seconds agora() const;
    void avancaRelogio(std::chrono::seconds quanto);
    // How many distNSU requests the company sent, and how many were 656.
    int consultasDistribuicao(const std::string& cnpj) const;
    int consumosIndevidos(const std::string& cnpj) const;
    // The Content-Type of the answers; "application/soap+xml; charset=utf-8"
    // unless set.
    void tipoConteudoResposta(std::string tipo);

    std::vector<PedidoRecebido> pedidos() const;

    // Stops accepting, releases /lento, waits for the thread. Idempotent.
    void para();

private:
    void atende(const httplib::Request& req, httplib::Response& res);
    std::string responde(const std::string& caminho, PedidoRecebido& pedido);

    OpcoesServidor opcoes_;
    std::unique_ptr<httplib::SSLServer> servidor_;
    std::thread linha_;
    int porta_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable parou_;
    bool parando_ = false;
    std::map<std::string, std::string> consultas_;
    std::string evento_;
    std::string distribuicao_;
    std::string respondeDistribuicao(const NoXml& mensagem);

    struct SequenciaEmpresa {
        std::vector<std::string> docZips;  // index i holds NSU i + 1, packed
        std::vector<std::string> schemas;
        std::vector<std::string> nsusServidos;  // an override of the NSU attribute, or empty
        std::map<std::string, std::vector<DocumentoServido>> porChave;
        std::vector<std::chrono::sys_seconds> avulsas;  // when each consChNFe/consNSU came
        int consultasAvulsas = 0;
        bool estagnada = false;
        std::string ultimoNSURespondido = "000000000000000";
        std::optional<std::chrono::sys_seconds> semMaisEm;  // last "nothing more" answer
        std::optional<std::chrono::sys_seconds> bloqueadaAte;
        int consultas = 0;
        int indevidos = 0;
    };
    std::map<std::string, SequenciaEmpresa> sequencias_;
    int loteMaximo_ = 50;
    std::chrono::milliseconds atraso_{0};
    bool retendo_ = false;
    int retidas_ = 0;  // answers held so far
    std::chrono::seconds deslocamento_{0};
    std::deque<std::string> proximosEventos_;
    std::string tipoConteudo_ = "application/soap+xml; charset=utf-8";
    std::vector<PedidoRecebido> pedidos_;
};

// The bytes of a file of tests/support/servidores/dados.
std::string dadoTeste(const std::string& nome);

}  // namespace fiscora::teste
