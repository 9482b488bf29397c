#pragma once
// The grid's column captions with the filter row beneath them: one editor
// per column, kept under its column as columns move, resize, hide and
// scroll.

#include <QHeaderView>
#include <vector>

namespace fiscora {

class CabecalhoFiltro final : public QHeaderView {
    Q_OBJECT
public:
    explicit CabecalhoFiltro(QWidget* pai = nullptr);

    // The editors, one per column in model order; the header owns them.
    void defineEditores(std::vector<QWidget*> editores);
    QWidget* editor(int coluna) const;
    void mostraFiltro(bool mostrar);
    bool filtroVisivel() const { return visivel_; }

    QSize sizeHint() const override;

protected:
    void updateGeometries() override;

private:
    void posiciona();
    int alturaEditor() const;

    std::vector<QWidget*> editores_;
    bool visivel_ = false;
};

}  // namespace fiscora
