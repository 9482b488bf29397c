#include "servidor_https_teste.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <stdexcept>

#include "pki_teste.h"

namespace fiscora::teste {

ServidorHttpsTeste::ServidorHttpsTeste(std::string nome) : nome_(std::move(nome)) {
    const PkiTeste& pki = pkiTeste();
    const std::string cert = pki.servidor.certPem.string();
    const std::string chave = pki.servidor.chavePem.string();
    // TLS 1.2 is the minimum. A false return from this setup leaves the server invalid, and the
    // check below turns that into an exception.
    servidor_ = std::make_unique<httplib::SSLServer>([&](SSL_CTX& ctx) {
        SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
        if (SSL_CTX_use_certificate_chain_file(&ctx, cert.c_str()) != 1) return false;
        return SSL_CTX_use_PrivateKey_file(&ctx, chave.c_str(), SSL_FILETYPE_PEM) == 1;
    });
    if (!servidor_->is_valid()) throw std::runtime_error(nome_ + ": TLS inválido");
}

void ServidorHttpsTeste::inicia() {
    // The port is chosen by the system; a result of zero or less means binding failed.
    porta_ = servidor_->bind_to_any_port("127.0.0.1");
    if (porta_ <= 0) throw std::runtime_error(nome_ + ": sem porta");
    linha_ = std::thread([this] { servidor_->listen_after_bind(); });
    // stop() does nothing to a server that is not running yet; stopping
    // before this point would leave the thread in accept() for good.
    while (!servidor_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Stops serving, then waits for the thread, so no handler runs once the owner's state is being
// destroyed.
ServidorHttpsTeste::~ServidorHttpsTeste() {
    servidor_->stop();
    if (linha_.joinable()) linha_.join();
}

std::string ServidorHttpsTeste::raiz() const {
    return "https://127.0.0.1:" + std::to_string(porta_);
}

}  // namespace fiscora::teste
