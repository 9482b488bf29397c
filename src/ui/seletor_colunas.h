#pragma once
// The column chooser: every column of a grid with a check mark; clearing
// the mark hides the column, setting it shows the column again.

#include <QDialog>

class QListWidget;
class QTableView;

namespace fiscora {

class SeletorColunas final : public QDialog {
    Q_OBJECT
public:
    SeletorColunas(QTableView& visao, QWidget* pai = nullptr);

    QListWidget& lista() { return *lista_; }
    // Brings the marks in line with the grid's columns.
    void sincroniza();

private:
    QTableView& visao_;
    QListWidget* lista_;
};

}  // namespace fiscora
