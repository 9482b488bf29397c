#pragma once
// The "Registros" page: the event log of a period in a grid, searched,
// reset to today and deleted by period.

#include <QWidget>

#include "db/conexao.h"

class QAction;
class QDateEdit;

namespace fiscora {

class Grade;
class Progress;
class PromptJanela;

class PaginaRegistros final : public QWidget {
    Q_OBJECT
public:
    PaginaRegistros(Conexao& conexao, PromptJanela& prompt, Progress& progresso,
                    QWidget* pai = nullptr);

    Grade& grade() { return *grade_; }
    QDateEdit& dtInicial() { return *dtInicial_; }
    QDateEdit& dtFinal() { return *dtFinal_; }
    QAction& btnPesquisar() { return *pesquisar_; }
    QAction& btnRedefinir() { return *redefinir_; }
    QAction& btnEliminar() { return *eliminar_; }

    void pesquisa();
    void redefine();
    void elimina();

private:
    Conexao& conexao_;
    PromptJanela& prompt_;
    Progress& progresso_;
    Grade* grade_;
    QDateEdit* dtInicial_;
    QDateEdit* dtFinal_;
    QAction* pesquisar_;
    QAction* redefinir_;
    QAction* eliminar_;
};

// A date field as the filters use it: "dd/MM/yyyy", calendar popup, today.
QDateEdit* novoCampoData(const QString& nome);
DataHora dataHoraDe(const QDate& data);

}  // namespace fiscora
