#pragma once
// The system-message bar: a small catalogue of keyed messages and the ordered
// list of those currently shown on the main window's scrolling line.

#include <string>
#include <string_view>
#include <vector>

namespace fiscora {

inline constexpr const char* kMsgSemCertificado = "MSG_SYS_SEMCERTI";
inline constexpr const char* kMsgCertificadoVencido = "MSG_SYS_CERTVENC";
inline constexpr const char* kMsgAtualizacao = "MSG_SYS_ATUALIZA";
inline constexpr const char* kMsgConfirmaOperacao = "MSG_MNF_CNFOPERA";
inline constexpr const char* kMsgSemManifestacao = "MSG_MNF_SEMMANIF";

struct TMsg {
    std::string chave;
    std::string formato;  // printf style, "%s" placeholders
};

// The front end's scrolling line. Each call replaces its single line.
class BarraMensagens {
public:
    BarraMensagens() = default;
    BarraMensagens(const BarraMensagens&) = delete;
    BarraMensagens& operator=(const BarraMensagens&) = delete;
    virtual ~BarraMensagens() = default;

    virtual void mostra(const std::string& linha) = 0;
};

class CatalogoMensagens {
public:
    void registraMensagem(std::string chave, std::string formato);

    // Shows (or replaces) the message of `chave`, moved to the end of the bar.
    // The manifestation reminders stay hidden while `showMsgManif` is off.
    void exibeMensagem(std::string_view chave, const std::vector<std::string>& argumentos,
                       bool showMsgManif);
    void removeMensagem(std::string_view chave);
    void atualizaMensagens();

    // Not owned; nullptr while there is no bar (console runs, before start-up).
    void defineBarra(BarraMensagens* barra) { barra_ = barra; }

    const std::vector<TMsg>& catalogo() const { return catalogo_; }
    // Each entry is key + "|" + text + the separator of the scrolling line.
    const std::vector<std::string>& ativas() const { return ativas_; }
    void limpa();

private:
    std::vector<TMsg> catalogo_;
    std::vector<std::string> ativas_;
    BarraMensagens* barra_ = nullptr;
};

// The five entries every program starts with, in their fixed order.
void registraMensagensDoSistema(CatalogoMensagens& catalogo);

}  // namespace fiscora
