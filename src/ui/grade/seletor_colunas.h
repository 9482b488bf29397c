#pragma once
// The column chooser: every column of a grid with a check mark; clearing
// the mark hides the column, setting it shows the column again.

#include <QDialog>

class QHeaderView;
class QListWidget;

namespace fiscora {

class SeletorColunas final : public QDialog {
    Q_OBJECT
public:
    SeletorColunas(QHeaderView& cabecalho, QWidget* pai = nullptr);

    QListWidget& lista() { return *lista_; }
    // Brings the marks in line with the grid's columns.
    void sincroniza();

private:
    QHeaderView& cabecalho_;
    QListWidget* lista_;
};

}  // namespace fiscora
