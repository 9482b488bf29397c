#include "mail/caixa_correio.h"

#include "mail/sessao_vmime.h"

namespace fiscora {

struct CaixaCorreio::Vmime {
    vmime::shared_ptr<vmime::net::store> loja;
    vmime::shared_ptr<vmime::net::folder> pasta;
};

namespace {

vmime::net::folder::path caminhoPasta(const std::string& texto) {
    vmime::net::folder::path caminho;
    std::size_t inicio = 0;
    while (inicio <= texto.size()) {
        const auto fim = std::min(texto.find('/', inicio), texto.size());
        if (fim > inicio) caminho /= vmime::net::folder::path::component(texto.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    return caminho;
}

}  // namespace

CaixaCorreio::CaixaCorreio(ServidorCorreio servidor, std::string pasta)
    : servidor_(std::move(servidor)), pasta_(std::move(pasta)), vmime_(std::make_unique<Vmime>()) {}

CaixaCorreio::~CaixaCorreio() { desconecta(); }

template <typename F>
auto protegido(const ServidorCorreio& servidor, F&& f) {
    try {
        return f();
    } catch (const ErroCorreio&) {
        throw;
    } catch (const std::exception& e) {
        throw ErroCorreio(correio::textoFalha(e, servidor));
    }
}

void CaixaCorreio::conecta() {
    protegido(servidor_, [&] {
        desconecta();
        vmime_->loja = vmime::dynamicCast<vmime::net::store>(correio::criaServico(servidor_));
        vmime_->loja->connect();
        vmime_->pasta = servidor_.protocolo == ProtocoloCorreio::IMAP && !pasta_.empty()
                            ? vmime_->loja->getFolder(caminhoPasta(pasta_))
                            : vmime_->loja->getDefaultFolder();
        vmime_->pasta->open(vmime::net::folder::MODE_READ_WRITE);
    });
}

bool CaixaCorreio::conectada() const {
    return vmime_->loja && vmime_->loja->isConnected() && vmime_->pasta && vmime_->pasta->isOpen();
}

std::size_t CaixaCorreio::total() {
    return protegido(servidor_, [&] { return vmime_->pasta->getMessageCount(); });
}

bool CaixaCorreio::lida(std::size_t numero) {
    if (servidor_.protocolo != ProtocoloCorreio::IMAP) return false;
    return protegido(servidor_, [&] {
        auto m = vmime_->pasta->getMessage(numero);
        vmime_->pasta->fetchMessage(m, vmime::net::fetchAttributes::FLAGS);
        return (m->getFlags() & vmime::net::message::FLAG_SEEN) != 0;
    });
}

std::string CaixaCorreio::cabecalho(std::size_t numero) {
    return protegido(servidor_, [&] {
        auto m = vmime_->pasta->getMessage(numero);
        vmime_->pasta->fetchMessage(m, vmime::net::fetchAttributes::FULL_HEADER);
        return m->getHeader()->generate();
    });
}

std::string CaixaCorreio::mensagem(std::size_t numero) {
    return protegido(servidor_, [&] {
        auto m = vmime_->pasta->getMessage(numero);
        std::string bytes;
        vmime::utility::outputStreamStringAdapter saida(bytes);
        // IMAP: not a peek, so that a message read once counts as seen (UnRead).
        m->extract(saida, nullptr, 0, static_cast<std::size_t>(-1), false);
        return bytes;
    });
}

void CaixaCorreio::copia(std::size_t numero, const std::string& destino) {
    if (servidor_.protocolo != ProtocoloCorreio::IMAP) return;
    protegido(servidor_, [&] {
        vmime_->pasta->copyMessages(caminhoPasta(destino), vmime::net::messageSet::byNumber(numero));
    });
}

void CaixaCorreio::exclui(std::size_t numero) {
    protegido(servidor_, [&] {
        vmime_->pasta->deleteMessages(vmime::net::messageSet::byNumber(numero));
    });
}

void CaixaCorreio::expurga() {
    if (servidor_.protocolo != ProtocoloCorreio::IMAP) return;
    protegido(servidor_, [&] { vmime_->pasta->expunge(); });
}

void CaixaCorreio::desconecta() noexcept {
    try {
        if (vmime_->pasta && vmime_->pasta->isOpen()) {
            // POP3 applies the marked deletions only when told to (QUIT
            // without RSET); IMAP's expunge was explicit already.
            vmime_->pasta->close(servidor_.protocolo == ProtocoloCorreio::POP3);
        }
    } catch (const std::exception&) {
    }
    try {
        if (vmime_->loja && vmime_->loja->isConnected()) vmime_->loja->disconnect();
    } catch (const std::exception&) {
    }
    vmime_->pasta.reset();
    vmime_->loja.reset();
}

}  // namespace fiscora
