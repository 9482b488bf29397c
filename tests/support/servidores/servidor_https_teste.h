#pragma once
// The HTTPS server under our stand-ins for public web sites: cpp-httplib on
// 127.0.0.1 (an ephemeral port) with the test PKI's server certificate, no
// client certificate asked, in a thread of its own from `inicia` until the
// object goes. The stand-in registers its pages on `http()` first.

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
}  // namespace httplib

namespace fiscora::teste {

class ServidorHttpsTeste {
public:
    // `nome` names the stand-in in its failures.
    explicit ServidorHttpsTeste(std::string nome);
    ServidorHttpsTeste(const ServidorHttpsTeste&) = delete;
    ServidorHttpsTeste& operator=(const ServidorHttpsTeste&) = delete;
    ~ServidorHttpsTeste();

    httplib::SSLServer& http() { return *servidor_; }
    // Binds, starts serving and returns once the server accepts.
    void inicia();
    // "https://127.0.0.1:<port>".
    std::string raiz() const;

private:
    std::string nome_;
    std::unique_ptr<httplib::SSLServer> servidor_;
    std::thread linha_;
    int porta_ = 0;
};

}  // namespace fiscora::teste
