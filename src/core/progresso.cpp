/*
 * Keeps the progress rules in EstadoProgresso, while ProgressoConsole prints only when one of its
 * state calls reports a change. exibe sets up either a counted bar or a wait message. avanca
 * counts only while a bar is shown, and oculta resets every field. isShown is held by reference
 * and read at each call, so its owner can switch it between calls.
 */
#include "progresso.h"

#include <ostream>

namespace fiscora {

bool EstadoProgresso::exibir(bool isShown, int total, std::string_view texto, bool forcar) {
    if (!isShown && !forcar) return false;
    // A total of 0 or 1 leaves nothing to count, so only the wait message shows.
    if (total > 1) {
        barraVisivel = true;
        Mensagem.clear();
        Titulo = texto;
        Total = total;
        Progress = 0;
    } else {
        barraVisivel = false;
        Titulo = "Aguarde...";
        Mensagem = texto;
    }
    visivel = true;
    return true;
}

bool EstadoProgresso::avancar(bool isShown) {
    // Advances outside a shown bar are dropped, so Progress never runs on past a hide.
    if (!isShown || !visivel || !barraVisivel) return false;
    ++Progress;
    return true;
}

bool EstadoProgresso::ocultar(bool isShown) {
    if (!isShown || !visivel) return false;
    visivel = false;
    barraVisivel = false;
    Progress = 0;
    Total = 0;
    Titulo.clear();
    Mensagem.clear();
    return true;
}

ProgressoConsole::ProgressoConsole(std::ostream& saida, const bool& isShown, int passo)
    : saida_(saida), isShown_(isShown), passo_(passo > 0 ? passo : 1) {}

void ProgressoConsole::exibe(int total, std::string_view texto, bool forcar) {
    if (!estado_.exibir(isShown_, total, texto, forcar)) return;
    saida_ << estado_.Titulo;
    if (!estado_.Mensagem.empty()) saida_ << ' ' << estado_.Mensagem;
    saida_ << '\n' << std::flush;
}

void ProgressoConsole::avanca() {
    if (!estado_.avancar(isShown_)) return;
    // With passo 100 and Total 250, count lines print at 100, 200 and 250.
    if (estado_.Progress % passo_ == 0 || estado_.Progress == estado_.Total) {
        saida_ << "  " << estado_.Progress << '/' << estado_.Total << '\n' << std::flush;
    }
}

void ProgressoConsole::oculta() {
    // Hiding prints nothing on the console; it only resets the state.
    estado_.ocultar(isShown_);
}

}  // namespace fiscora
