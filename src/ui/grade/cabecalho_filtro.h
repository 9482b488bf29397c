#pragma once
// The grid's column captions with the filter row beneath them: one editor
// per column, kept under its column as columns move, resize, hide and
// scroll. A caption dragged up out of the header leaves it as a drag of its
// column (into the group-by box).

#include <QHeaderView>
#include <functional>
#include <vector>

class QMimeData;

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

    // What a column dragged out of the header carries; null: it stays.
    void defineArrasteParaFora(std::function<QMimeData*(int)> dados) {
        arrasteParaFora_ = std::move(dados);
    }

    QSize sizeHint() const override;

protected:
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;

private:
    void posiciona();
    int alturaEditor() const;

    std::vector<QWidget*> editores_;
    bool visivel_ = false;
    std::function<QMimeData*(int)> arrasteParaFora_;
    QPoint inicioArraste_;
    int secaoArrastada_ = -1;
};

}  // namespace fiscora
