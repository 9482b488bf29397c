#pragma once
// The "TfrmDEdA_lc" window, the cancelled-notes log: what the table of cancelled notes holds, shown
// at the first activation of the main window, with a command that empties
// it. Nothing in the program adds rows to that table; an outside tool does.

#include <QDialog>

#include "core/prompt.h"
#include "db/conexao.h"

class QPushButton;
class QTableWidget;

namespace fiscora {

class JanelaNotasCanceladas final : public QDialog {
    Q_OBJECT
public:
    // Reads the rows at once. Throws ErroBanco. Later failures are told
    // through `prompt`.
    JanelaNotasCanceladas(Conexao& conexao, Prompt& prompt, QWidget* pai = nullptr);

    // Whether the table holds anything to show. Throws ErroBanco.
    static bool temRegistros(Conexao& conexao);

    // "Limpar log": empties the table in a transaction of its own; a failure
    // is rolled back, told, and the rows stay as they were. Then reads them
    // again.
    void limpaLog();
    // Reads the rows again; a failure is told and leaves the list empty.
    void recarrega();

    QTableWidget& tabela() { return *tabela_; }
    QPushButton& btnLimpar() { return *limpar_; }
    QPushButton& btnSair() { return *sair_; }

private:
    void carrega();

    Conexao& conexao_;
    Prompt& prompt_;
    QTableWidget* tabela_;
    QPushButton* limpar_;
    QPushButton* sair_;
};

}  // namespace fiscora
