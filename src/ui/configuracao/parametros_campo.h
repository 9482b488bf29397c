#pragma once
// One key of the settings on the parameters form: the widget its type asks
// for (check box, spin box, text, password, choice list, colour, file or
// folder with a picker), filled from and written back to the value the
// key's Campo binds to. The editable widget is named "Section/Key" so that
// a key can always be found on the form.

#include <QString>
#include <string>
#include <vector>

#include "core/campos_config.h"
#include "core/configuracao.h"
#include "ui/configuracao/parametros_descricoes.h"

class QWidget;
class QLabel;

namespace fiscora {

class PromptJanela;

class EditorCampo {
public:
    // `chaveBase` is the key without a mailbox index; the widget is named by it.
    EditorCampo(Campo campo, std::string chaveBase, PromptJanela& prompt, QWidget* pai);

    const Campo& campo() const { return campo_; }
    const std::string& chaveBase() const { return chaveBase_; }
    QString rotulo() const;
    // What goes into the form row: the editor, with its picker button if any.
    QWidget* linha() const { return linha_; }
    QWidget* editor() const { return editor_; }
    bool ehCaixaMarcacao() const;

    // The bound value into the widget.
    void carrega();
    // The widget into the bound value; false (value untouched) when the text
    // is not a valid value of the key's type.
    bool aplica();

    // For the CNPJ_PADRAO list: the companies to choose from, keeping the
    // current choice (also one that is not in the list).
    void defineEmpresas(const std::vector<Empresa>& empresas);

private:
    void criaEditor(PromptJanela& prompt, QWidget* pai);
    void criaEscolha();
    void escolheCor(PromptJanela& prompt);
    void escolheCaminho(PromptJanela& prompt, bool pasta);
    void defineTextoCombo(const QString& valor);

    Campo campo_;
    std::string chaveBase_;
    const DescricaoChave* descricao_ = nullptr;
    QWidget* linha_ = nullptr;
    QWidget* editor_ = nullptr;
    QLabel* amostra_ = nullptr;  // colour swatch
};

// The editors of a list of keys (one section, or one mailbox).
std::vector<EditorCampo> criaEditores(const std::vector<Campo>& campos, PromptJanela& prompt,
                                      QWidget* pai, std::string_view sufixo = {});

}  // namespace fiscora
