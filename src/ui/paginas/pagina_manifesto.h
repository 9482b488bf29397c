#pragma once
// The "Manifesto (MD-e)" page: the distribution's results of one own
// company (or of every one) in a grid painted by their status, the filters
// of its ribbon tab, and the commands that act on them: the distribution
// query of the chosen company, the four manifestation events for the
// selected rows, and the timer's "Parar processamento" of the manifest task.
// The events run on the window's thread and connection; the events window
// lets the event loop turn after each note, which is when "Interromper" is
// read.

#include <QWidget>
#include <functional>
#include <string>

#include "app/modulo_dados.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace fiscora {

class Grade;
class Progress;
class PromptJanela;

class PaginaManifesto final : public QWidget {
    Q_OBJECT
public:
    PaginaManifesto(ModuloDados& dm, PromptJanela& prompt, Progress& progresso,
                    QWidget* pai = nullptr);

    Grade& grade() { return *grade_; }

    // The ribbon's fields and commands.
    QComboBox& edtDestinatario() { return *destinatario_; }
    QDateEdit& dtInicial() { return *dtInicial_; }
    QDateEdit& dtFinal() { return *dtFinal_; }
    QComboBox& cbManifesto() { return *manifesto_; }
    QComboBox& cbSituacaoNFe() { return *situacaoNFe_; }
    QLineEdit& edtChave() { return *chave_; }
    QLineEdit& edtNumeroInicial() { return *numeroInicial_; }
    QLineEdit& edtNumeroFinal() { return *numeroFinal_; }
    QLineEdit& edtSerie() { return *serie_; }
    QLineEdit& edtCnpjEmitente() { return *cnpjEmitente_; }
    QAction& btnPesquisar() { return *pesquisar_; }
    QAction& btnRedefinir() { return *redefinir_; }
    // The page's buttons (and the grid's menu).
    QAction& btnPesquisarSefaz() { return *pesquisarSefaz_; }
    QAction& btnManifesta(int codigo);  // 1 to 4
    QAction& btnConsultarEventos() { return *consultarEventos_; }
    QAction& btnPararProcessamento() { return *pararProcessamento_; }

    // "<todos> | <todos>", then one line per own company ("name | CNPJ"), or
    // the single line saying no certificate is configured; the first chosen.
    void carregaDestinatarios();
    // The chosen company's CNPJ; empty for "<todos>".
    std::string destinoAtual() const;

    void pesquisa();
    void redefine();
    // The event of `codigo` (0: the verification of the registered events)
    // for the selected rows.
    void manifesta(int codigo);
    // "Consultar eventos": the focused row's manifestation events.
    void mostraEventos();
    // The chosen company's distribution query, then the search again.
    void consultaSefaz();

    // "Parar processamento": the window stops or restarts its timer and
    // answers whether it now runs.
    std::function<bool()> alternaProcessamento;
    // After events were sent (the window refreshes its reminders).
    std::function<void()> aoManifestar;

private:
    void alterna();

    ModuloDados& dm_;
    PromptJanela& prompt_;
    Progress& progresso_;
    Grade* grade_;
    QComboBox* destinatario_;
    QDateEdit* dtInicial_;
    QDateEdit* dtFinal_;
    QComboBox* manifesto_;
    QComboBox* situacaoNFe_;
    QLineEdit* chave_;
    QLineEdit* numeroInicial_;
    QLineEdit* numeroFinal_;
    QLineEdit* serie_;
    QLineEdit* cnpjEmitente_;
    QAction* pesquisar_;
    QAction* redefinir_;
    QAction* pesquisarSefaz_;
    QAction* manifestacoes_[4];
    QAction* consultarEventos_;
    QAction* pararProcessamento_;
    QLabel* legendaNaoVerificada_;
    QLabel* legendaCancelada_;
};

// The operation's name as the events window titles it (0 to 4).
QString tituloManifestacao(int codigo);

}  // namespace fiscora
