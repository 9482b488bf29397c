#pragma once
// The view of a grid: rows, and rows under rows (a grid's second level, or
// the rows of a group), with the empty-grid text. Rows are read as they
// come into view: while the view lays its rows out it holds its model's
// reads back (a tree view would read one more page under the root and every
// expanded row at each layout), and afterwards asks for the rows under an
// expanded row, or the next page of them, once they can be seen. A model
// that counts rows it has not read (ModeloConsulta) is asked for the rows
// in view and a screenful around them.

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
    // Every row of the first level expanded or collapsed: the rows in view
    // at once, and, until the next search or "collapse all", every row that
    // comes into view after them; the rows under them are read in one go.
    void expandeTodos();
    void recolheTodos();
    bool expandindoTodos() const { return expandirTodos_; }

    void setModel(QAbstractItemModel* modelo) override;
    void doItemsLayout() override;

protected:
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void pedeLinhasVisiveis();
    void leLinhasVisiveis();
    void retem(bool reter);
    // The first-level rows in view (their parents for rows under rows);
    // false when none is.
    bool faixaVisivel(int& primeira, int& ultima) const;
    void expandeVisiveis(int primeira, int ultima);

    QTimer leitura_;
    bool expandirTodos_ = false;
    std::vector<QMetaObject::Connection> ligacoes_;
};

}  // namespace fiscora
