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
    // Rows of the first level the model counts but has not read: those from
    // `primeira` to `ultima` are in view (or near it). None by default.
    virtual void leLinhas(int /*primeira*/, int /*ultima*/) {}
    // The rows under the first-level rows `primeira` to `ultima`, in one go
    // rather than one row each (every row is being expanded).
    virtual void leSob(int /*primeira*/, int /*ultima*/) {}

    void retemLeitura(bool reter) { retida_ = reter; }
    bool leituraRetida() const { return retida_; }

private:
    bool retida_ = false;
};

}  // namespace fiscora
