#pragma once
// A tiny HTTP CONNECT proxy on 127.0.0.1 (ephemeral port) for the tests that
// check the proxy settings are used: it counts the tunnels it opens, can
// demand Basic authentication, and only tunnels to loopback.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fiscora::teste {

class ProxyConnectTeste {
public:
    // With a user, every CONNECT must carry Proxy-Authorization: Basic for
    // usuario:senha; others get 407.
    explicit ProxyConnectTeste(std::string usuario = {}, std::string senha = {});
    ProxyConnectTeste(const ProxyConnectTeste&) = delete;
    ProxyConnectTeste& operator=(const ProxyConnectTeste&) = delete;
    ~ProxyConnectTeste();

    int porta() const { return porta_; }
    int tuneis() const { return tuneis_.load(); }    // CONNECTs answered 200
    int recusas() const { return recusas_.load(); }  // CONNECTs answered 407
    std::vector<std::string> destinos() const;       // host:port of each tunnel

private:
    void aceita();
    void atende(int cliente);

    std::string autorizacao_;  // the expected header value, empty: none asked
    int escuta_ = -1;
    int aviso_[2] = {-1, -1};  // written to when stopping
    int porta_ = 0;
    std::atomic<int> tuneis_{0};
    std::atomic<int> recusas_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> destinos_;
    std::vector<std::thread> conexoes_;
    std::thread aceitacao_;
};

}  // namespace fiscora::teste
