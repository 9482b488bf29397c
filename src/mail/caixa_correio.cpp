/*
 * Wraps a vmime store and one open folder behind message-number calls. conecta opens the session
 * and folder that every other call uses, protegido turns library failures into ErroCorreio, and
 * desconecta closes and forgets both. Operations that exist only on IMAP return early for POP3,
 * except exclui, which marks messages on either protocol.
 */
#include "mail/caixa_correio.h"

#include "mail/sessao_vmime.h"

namespace fiscora {

struct CaixaCorreio::Vmime {
    vmime::shared_ptr<vmime::net::store> loja;
    vmime::shared_ptr<vmime::net::folder> pasta;
};

namespace {

// Splits a slash-separated name into components, skipping empty pieces: "INBOX//Notas/" gives
// INBOX then Notas, and "" gives an empty path.
vmime::net::folder::path caminhoPasta(const std::string& texto) {
    vmime::net::folder::path caminho;
    std::size_t inicio = 0;
    while (inicio <= texto.size()) {
        const auto fim = std::min(texto.find('/', inicio), texto.size());
        if (fim > inicio)
            caminho /= vmime::net::folder::path::component(texto.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    return caminho;
}

}  // namespace

CaixaCorreio::CaixaCorreio(ServidorCorreio servidor, std::string pasta)
    : servidor_(std::move(servidor)), pasta_(std::move(pasta)), vmime_(std::make_unique<Vmime>()) {}

CaixaCorreio::~CaixaCorreio() {
    desconecta();
}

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
        // Dropping any earlier session first lets conecta be called again to reconnect.
        desconecta();
        vmime_->loja = vmime::dynamicCast<vmime::net::store>(correio::conecta(servidor_));
        // POP3, or IMAP with no folder set, opens the store's default folder.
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

std::vector<SituacaoMensagem> CaixaCorreio::situacoes(std::size_t inicio, std::size_t total) {
    // inicio 3 and total 5 give three entries, indices 0 to 2 for messages 3 to 5; inicio above
    // total gives none.
    std::vector<SituacaoMensagem> lista(inicio <= total ? total - inicio + 1 : 0);
    if (servidor_.protocolo != ProtocoloCorreio::IMAP || lista.empty()) return lista;
    return protegido(servidor_, [&] {
        const auto mensagens = vmime_->pasta->getAndFetchMessages(
            vmime::net::messageSet::byNumber(inicio, total), vmime::net::fetchAttributes::FLAGS);
        for (const auto& m : mensagens) {
            const std::size_t n = m->getNumber();
            // Numbers outside the asked range are ignored so an index never falls outside lista;
            // messages the server leaves out keep both flags false.
            if (n < inicio || n > total) continue;
            const int flags = m->getFlags();
            lista[n - inicio].lida = (flags & vmime::net::message::FLAG_SEEN) != 0;
            lista[n - inicio].excluida = (flags & vmime::net::message::FLAG_DELETED) != 0;
        }
        return lista;
    });
}

std::string CaixaCorreio::cabecalho(std::size_t numero) {
    return protegido(servidor_, [&] {
        auto m = vmime_->pasta->getMessage(numero);
        // FULL_HEADER asks for RFC822.HEADER, which never sets \Seen.
        vmime_->pasta->fetchMessage(m, vmime::net::fetchAttributes::FULL_HEADER);
        return m->getHeader()->generate();
    });
}

std::string CaixaCorreio::mensagem(std::size_t numero) {
    return protegido(servidor_, [&] {
        auto m = vmime_->pasta->getMessage(numero);
        std::string bytes;
        vmime::utility::outputStreamStringAdapter saida(bytes);
        // IMAP: BODY.PEEK[], so that a run that dies before its commit leaves
        // the message unseen for the next one (UnRead).
        m->extract(saida, nullptr, 0, static_cast<std::size_t>(-1), true);
        return bytes;
    });
}

void CaixaCorreio::marcaLidas(const std::vector<std::size_t>& numeros) {
    if (servidor_.protocolo != ProtocoloCorreio::IMAP || numeros.empty()) return;
    // One request flags every listed number at once.
    protegido(servidor_, [&] {
        vmime_->pasta->setMessageFlags(vmime::net::messageSet::byNumber(numeros),
                                       vmime::net::message::FLAG_SEEN,
                                       vmime::net::message::FLAG_MODE_ADD);
    });
}

void CaixaCorreio::copia(const std::vector<std::size_t>& numeros, const std::string& destino) {
    if (servidor_.protocolo != ProtocoloCorreio::IMAP || numeros.empty()) return;
    protegido(servidor_, [&] {
        vmime_->pasta->copyMessages(caminhoPasta(destino),
                                    vmime::net::messageSet::byNumber(numeros));
    });
}

void CaixaCorreio::exclui(const std::vector<std::size_t>& numeros) {
    if (numeros.empty()) return;
    // Unlike the other writes this runs on POP3 too, where the mark takes effect when desconecta
    // closes the folder.
    protegido(servidor_,
              [&] { vmime_->pasta->deleteMessages(vmime::net::messageSet::byNumber(numeros)); });
}

void CaixaCorreio::expurga() {
    if (servidor_.protocolo != ProtocoloCorreio::IMAP) return;
    protegido(servidor_, [&] { vmime_->pasta->expunge(); });
}

void CaixaCorreio::desconecta() noexcept {
    // Each step swallows its own failure so the destructor can call this and both pointers are
    // always reset, leaving conectada false afterwards.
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
