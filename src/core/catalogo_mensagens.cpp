#include "catalogo_mensagens.h"

#include <fmt/args.h>
#include <fmt/printf.h>

#include <algorithm>
#include <utility>

namespace fiscora {

namespace {

// Blanks that keep two messages apart on the scrolling line.
constexpr std::size_t kEspacosEntreMensagens = 21;

// A catalogue text and its caller's arguments can disagree (a placeholder too
// many, a stray "%"); a bar message is not worth ending the program for, so the
// text is then shown as it stands.
std::string formata(const std::string& formato, const std::vector<std::string>& argumentos) {
    fmt::dynamic_format_arg_store<fmt::printf_context> valores;
    for (const std::string& argumento : argumentos) {
        valores.push_back(argumento);
    }
    try {
        return fmt::vsprintf(fmt::string_view(formato),
                             fmt::basic_format_args<fmt::printf_context>(valores));
    } catch (const fmt::format_error&) {
        return formato;
    }
}

bool ehLembreteDeManifestacao(std::string_view chave) {
    return chave == kMsgConfirmaOperacao || chave == kMsgSemManifestacao;
}

std::string_view chaveDaAtiva(std::string_view ativa) {
    return ativa.substr(0, ativa.find('|'));
}

std::string_view textoDaAtiva(std::string_view ativa) {
    const std::size_t barra = ativa.find('|');
    return barra == std::string_view::npos ? std::string_view{} : ativa.substr(barra + 1);
}

}  // namespace

void CatalogoMensagens::registraMensagem(std::string chave, std::string formato) {
    catalogo_.push_back(TMsg{std::move(chave), std::move(formato)});
}

void CatalogoMensagens::exibeMensagem(std::string_view chave,
                                      const std::vector<std::string>& argumentos,
                                      bool showMsgManif) {
    const auto entrada = std::find_if(catalogo_.begin(), catalogo_.end(),
                                      [chave](const TMsg& msg) { return msg.chave == chave; });
    if (entrada == catalogo_.end()) {
        return;
    }
    // Removed before the setting is consulted, so turning the reminders off
    // also takes down the one already on the bar.
    removeMensagem(chave);
    if (!showMsgManif && ehLembreteDeManifestacao(chave)) {
        return;
    }
    std::string ativa = entrada->chave;
    ativa += '|';
    ativa += formata(entrada->formato, argumentos);
    ativa.append(kEspacosEntreMensagens, ' ');
    ativas_.push_back(std::move(ativa));
    atualizaMensagens();
}

void CatalogoMensagens::removeMensagem(std::string_view chave) {
    const auto ativa = std::find_if(ativas_.begin(), ativas_.end(), [chave](const std::string& a) {
        return chaveDaAtiva(a) == chave;
    });
    if (ativa == ativas_.end()) {
        return;
    }
    ativas_.erase(ativa);
    atualizaMensagens();
}

void CatalogoMensagens::atualizaMensagens() {
    if (barra_ == nullptr) {
        return;
    }
    std::string linha;
    for (const std::string& ativa : ativas_) {
        linha += textoDaAtiva(ativa);
    }
    barra_->mostra(linha);
}

void CatalogoMensagens::limpa() {
    catalogo_.clear();
    ativas_.clear();
}

void registraMensagensDoSistema(CatalogoMensagens& catalogo) {
    catalogo.registraMensagem(
        kMsgSemCertificado,
        "*** ATENÇÃO - Nenhum certificado digital válido está configurado! ***");
    catalogo.registraMensagem(kMsgCertificadoVencido,
                              "Há [%s] certificado(s) digital(is) expirado(s)/inválido(s).");
    catalogo.registraMensagem(kMsgAtualizacao, "Fiscora encontrou novas atualizações disponíveis!");
    catalogo.registraMensagem(kMsgConfirmaOperacao,
                              "%s nota(s) de entrada para CONFIRMAÇÃO DA OPERAÇÃO");
    catalogo.registraMensagem(kMsgSemManifestacao, "%s nota(s) de entrada SEM MANIFESTAÇÃO");
}

}  // namespace fiscora
