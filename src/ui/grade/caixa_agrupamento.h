#pragma once
// The group-by box above a grid: a column header dragged into it groups the
// grid by that column; the grouping column stands in it as a button that
// takes it out again (ungrouping the grid).

#include <QFrame>
#include <QString>
#include <functional>

class QLabel;
class QMimeData;
class QToolButton;

namespace fiscora {

class CaixaAgrupamento final : public QFrame {
    Q_OBJECT
public:
    // What a header puts in a drag: the grid's name and the column.
    static const QString kTipoColuna;
    static QMimeData* dadosArraste(const std::string& grade, int coluna);

    // `grade` is the grid's name; `aceita` tells the columns it may group by.
    CaixaAgrupamento(std::string grade, std::function<bool(int)> aceita, QWidget* pai = nullptr);

    // The grouping column's caption; empty: not grouped.
    void mostraColuna(const QString& titulo);
    QToolButton& botaoColuna() { return *coluna_; }

signals:
    void agrupaPor(int coluna);
    void desagrupa();

protected:
    void dragEnterEvent(QDragEnterEvent* evento) override;
    void dragMoveEvent(QDragMoveEvent* evento) override;
    void dropEvent(QDropEvent* evento) override;

private:
    int colunaDe(const QMimeData* dados) const;

    std::string grade_;
    std::function<bool(int)> aceita_;
    QLabel* dica_;
    QToolButton* coluna_;
};

}  // namespace fiscora
