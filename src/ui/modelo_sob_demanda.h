#pragma once
// A grid's model that reads its rows as the view needs them. A tree view
// asks for more rows under the root and every expanded row at each layout,
// and twice when it expands a row, wanted or not; so the grid's view
// (VisaoGrade) holds such reads back while it lays out and asks for further
// rows itself, through temMais and leMais, once the last ones read come into
// view. What the tree reads by itself is the first rows under a row it
// expands.

#include <QAbstractItemModel>

namespace fiscora {

class ModeloSobDemanda : public QAbstractItemModel {
public:
    using QAbstractItemModel::QAbstractItemModel;

    // More rows under `pai` than those read so far, and the next of them.
    virtual bool temMais(const QModelIndex& pai) const = 0;
    virtual void leMais(const QModelIndex& pai) = 0;

    void retemLeitura(bool reter) { retida_ = reter; }
    bool leituraRetida() const { return retida_; }

private:
    bool retida_ = false;
};

}  // namespace fiscora
