#pragma once
// The incoming mailboxes (section Entradas, one numbered set of keys per
// box): a list of boxes and one form, generated from the mailbox keys, for
// the box selected in it.

#include <QWidget>
#include <string>
#include <vector>

#include "core/configuracao.h"
#include "ui/configuracao/parametros_campo.h"

class QListWidget;

namespace fiscora {

class PromptJanela;

class PainelCaixas final : public QWidget {
public:
    PainelCaixas(PromptJanela& prompt, QWidget* pai = nullptr);

    void define(const std::vector<CaixaEntrada>& caixas);
    // False, with the reason, when a box would not survive the next read (a
    // blank server ends the list there) or a value is invalid.
    bool caixas(std::vector<CaixaEntrada>& saida, std::string& motivo);

    // The boxes as edited, without checks.
    std::vector<CaixaEntrada> rascunho();

    QListWidget* lista() const { return lista_; }
    void inclui();
    void exclui();
    // The form's editors, all bound to the selected box.
    const std::vector<EditorCampo>& editores() const { return editores_; }

private:
    void guardaAtual();
    void mostra(int linha);
    void atualizaTexto(int linha);

    QListWidget* lista_;
    QWidget* formulario_;
    CaixaEntrada atual_;  // the selected box while it is edited
    std::vector<EditorCampo> editores_;
    std::vector<CaixaEntrada> caixas_;
    int linhaAtual_ = -1;
    bool valido_ = true;
};

}  // namespace fiscora
