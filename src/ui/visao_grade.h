#pragma once
// The view of a grid: rows, and rows under rows (a grid's second level, or
// the rows of a group), with the empty-grid text. Rows are read as they
// come into view: while the view lays its rows out it holds its model's
// reads back (a tree view would read one more page under the root and every
// expanded row at each layout), and afterwards asks for the rows under an
// expanded row, or the next page of them, once they can be seen.

#include <QMetaObject>
#include <QTimer>
#include <QTreeView>
#include <vector>

namespace fiscora {

class VisaoGrade final : public QTreeView {
    Q_OBJECT
public:
    explicit VisaoGrade(QWidget* pai = nullptr);

    // After the header's height changed (the filter row shown or hidden).
    void atualizaGeometrias() { updateGeometries(); }
    // Selects a row of the first level and makes it the current one.
    void selectRow(int linha);
    // Every loaded row of the first level, expanded or collapsed; the rows
    // under them are read as they come into view.
    void expandeTodos();
    void recolheTodos();

    void setModel(QAbstractItemModel* modelo) override;
    void doItemsLayout() override;

protected:
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void pedeLinhasVisiveis();
    void leLinhasVisiveis();
    void retem(bool reter);

    QTimer leitura_;
    std::vector<QMetaObject::Connection> ligacoes_;
};

}  // namespace fiscora
