#pragma once
// The "Mensagens" page: the mail messages that delivered documents, of a
// period, in a grid; under it the focused message's fields and its body.
// Searched, reset to today and deleted by period (the entry notes that came
// in a deleted message only lose their reference to it).

#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

#include "db/conexao.h"

class QAction;
class QDateEdit;
class QLineEdit;

namespace fiscora {

class Grade;
class NavegadorMensagem;
class Progress;
class PromptJanela;

class PaginaMensagens final : public QWidget {
    Q_OBJECT
public:
    PaginaMensagens(Conexao& conexao, PromptJanela& prompt, Progress& progresso,
                    QWidget* pai = nullptr);

    Grade& grade() { return *grade_; }
    QDateEdit& dtInicial() { return *dtInicial_; }
    QDateEdit& dtFinal() { return *dtFinal_; }
    QAction& btnPesquisar() { return *pesquisar_; }
    QAction& btnRedefinir() { return *redefinir_; }
    QAction& btnEliminar() { return *eliminar_; }
    NavegadorMensagem& navegador() { return *navegador_; }
    // The text of a detail field by its caption ("Remetente", "Status", ...).
    QString detalhe(const QString& rotulo) const;

    void pesquisa();
    void redefine();
    void elimina();

private:
    // The fields and body of the focused row; blank without one.
    void mostraFocada();
    void limpaDetalhe();

    Conexao& conexao_;
    PromptJanela& prompt_;
    Progress& progresso_;
    Grade* grade_;
    QDateEdit* dtInicial_;
    QDateEdit* dtFinal_;
    QAction* pesquisar_;
    QAction* redefinir_;
    QAction* eliminar_;
    NavegadorMensagem* navegador_;
    std::vector<std::pair<QString, QLineEdit*>> detalhes_;
};

}  // namespace fiscora
