#pragma once
// The "TfrmDEdA_p" window, the parameters program's window: every key of kvoDEdA.ini on tabs, the
// mailboxes, the processed folders and the own companies with their
// certificates as lists, saved whole through the settings writer.

#include <QDialog>
#include <string>
#include <string_view>
#include <vector>

#include "app/modulo_dados.h"
#include "core/configuracao.h"
#include "ui/configuracao/parametros_campo.h"

class QFormLayout;
class QPushButton;
class QTabWidget;

namespace fiscora {

class ListaPastas;
class PainelCaixas;
class PainelEmpresas;
class PromptJanela;

class JanelaParametros final : public QDialog {
public:
    JanelaParametros(ModuloDados& dm, PromptJanela& prompt, QWidget* pai = nullptr);

    // Checks and saves; false (and the reason shown) when nothing was saved.
    // On success the window closes accepted.
    bool grava();
    // Whether anything differs from what the file held when the window opened.
    bool modificado();
    // "Criar banco de dados".
    void criaBanco();
    // "Cancelar": asks before dropping changes.
    void cancela();
    // Closes without a question and without saving (the process is asked to end).
    void encerra();

    // The widget that edits a key of the file, numbered keys included;
    // nullptr when the form has none.
    QWidget* editorDaChave(std::string_view secao, std::string_view chave) const;

    QTabWidget* abas() const { return abas_; }
    PainelCaixas& caixas() const { return *caixas_; }
    ListaPastas& pastas() const { return *pastas_; }
    PainelEmpresas& empresas() const { return *empresas_; }

    void reject() override;

private:
    QWidget* abaDeCampos(const QString& titulo, const std::vector<Campo>& campos);
    void adicionaCampos(QWidget* pai, QFormLayout* form, const std::vector<Campo>& campos);
    std::vector<std::string> estado();
    std::vector<EditorCampo*> todosEditores();

    ModuloDados& dm_;
    PromptJanela& prompt_;
    Configuracao config_;  // the fixed sections' editors bind to it
    std::vector<EditorCampo> editores_;
    QTabWidget* abas_;
    PainelCaixas* caixas_ = nullptr;
    ListaPastas* pastas_ = nullptr;
    PainelEmpresas* empresas_ = nullptr;
    std::vector<std::string> original_;
    // The own companies as the file holds them: the keys of those removed
    // from the list go at the next save.
    std::vector<Empresa> empresasGravadas_;
    bool decidido_ = false;
};

}  // namespace fiscora
