#pragma once
// The progress indicator that long operations show, advance and hide. It
// appears only while a person works at the program (`isShown`) unless the
// caller forces it; the rules live in EstadoProgresso so that every front end
// (window, console) follows them alike.

#include <iosfwd>
#include <string>
#include <string_view>

namespace fiscora {

class Progress {
public:
    Progress() = default;
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    virtual ~Progress() = default;

    // total > 1 shows a bar with `texto` as the title; otherwise the title
    // "Aguarde..." and `texto` as the status line.
    virtual void exibe(int total, std::string_view texto, bool forcar = false) = 0;
    virtual void avanca() = 0;
    virtual void oculta() = 0;
    // Lets the front end handle pending events (how stop buttons are noticed).
    virtual void deixaRodar() {}
};

struct EstadoProgresso {
    bool visivel = false;
    bool barraVisivel = false;
    std::string Titulo;
    std::string Mensagem;
    int Total = 0;
    int Progress = 0;

    // Each returns whether anything changed (and so must be drawn).
    bool exibir(bool isShown, int total, std::string_view texto, bool forcar);
    bool avancar(bool isShown);
    bool ocultar(bool isShown);
};

// For FiscoraCons: one line when shown, a count line every `passo` advances
// (and at the end of the bar), nothing when hidden.
class ProgressoConsole final : public Progress {
public:
    ProgressoConsole(std::ostream& saida, const bool& isShown, int passo = 100);

    void exibe(int total, std::string_view texto, bool forcar = false) override;
    void avanca() override;
    void oculta() override;

    const EstadoProgresso& estado() const { return estado_; }

private:
    std::ostream& saida_;
    const bool& isShown_;
    int passo_;
    EstadoProgresso estado_;
};

}  // namespace fiscora
