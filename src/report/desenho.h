#pragma once
// Drawing in millimetres on any paged device (a PDF file, a printer, the
// preview): boxes, captioned fields and texts that shrink and then wrap so
// that a value always shows whole. Font sizes are in points of the page.

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "codigo_barras.h"

namespace fiscora::relatorio {

// Smallest size a shrinking text goes down to; the layouts' captions are
// printed at this size too.
inline constexpr double kFonteMinima = 4.5;

class Desenho {
public:
    explicit Desenho(QPainter& pintor);

    QPainter& pintor() { return pintor_; }
    double px(double mm) const { return mm * pontosPorMm_; }
    QRectF ret(double x, double y, double l, double a) const {
        return {px(x), px(y), px(l), px(a)};
    }

    QFont fonte(double pontos, bool negrito = false) const;
    double larguraTexto(const QString& texto, double pontos, bool negrito = false) const;
    double alturaLinha(double pontos) const;  // in mm

    // Words onto lines of at most `largura` mm; a word longer than a line is
    // broken where it has to. Line feeds of the text are kept.
    std::vector<QString> quebra(const QString& texto, double pontos, double largura,
                                bool negrito = false) const;

    void caixa(double x, double y, double l, double a, double espessura = 0.15);
    void linha(double x1, double y1, double x2, double y2, double espessura = 0.15,
               Qt::PenStyle estilo = Qt::SolidLine);
    void preenche(double x, double y, double l, double a, const QColor& cor);

    // Draws the text inside the rectangle: at `pontos` on one line when it
    // fits, else at smaller sizes, on more lines when one does not hold it,
    // down to kFonteMinima (and below when even that cannot hold it).
    void texto(double x, double y, double l, double a, const QString& texto, double pontos,
               Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter, bool negrito = false);
    // Lines exactly as given, from the top, at one size.
    void linhas(double x, double y, double l, const std::vector<QString>& linhas, double pontos,
                Qt::Alignment alinhamento = Qt::AlignLeft, bool negrito = false);

    // A field of the layouts: a box, its caption in small capitals at the top
    // and the value below.
    void campo(double x, double y, double l, double a, const QString& rotulo, const QString& valor,
               Qt::Alignment alinhamento = Qt::AlignLeft, double pontos = 8, bool negrito = false);

    // The title of a block, above its fields.
    void tituloBloco(double x, double y, double l, const QString& titulo);

    void codigoBarras(double x, double y, double l, double a, const CodigoBarras& codigo);

    // A large pale text across the page (homologation, cancelled).
    void marcaDagua(double x, double y, double l, double a, const QString& texto,
                    const QColor& cor);

    // A document's marks spread down the area: `cancelamento` (when not
    // empty) in red, then "SEM VALOR FISCAL" in grey for homologation.
    void marcasDocumento(double x, double y, double l, double a, const QString& cancelamento,
                         bool homologacao);

    // The system line, right-aligned in the last `altura` mm above `base`.
    void linhaSistema(double x, double base, double l, double altura);

private:
    const QFontMetricsF& metricas(double pontos, bool negrito) const;
    // A text's advance in device units. Shaping a text costs more than
    // anything else on a page, and a page measures the same texts (the
    // captions, the units, the values of a column) over and over: each is
    // shaped once per size.
    double avanco(const QString& texto, double pontos, bool negrito) const;

    QPainter& pintor_;
    double pontosPorMm_;
    mutable std::map<std::pair<int, bool>, QFontMetricsF> metricas_;
    mutable std::map<std::pair<int, bool>, QFont> fontes_;
    mutable std::map<std::pair<int, bool>, QHash<QString, double>> avancos_;
};

inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace fiscora::relatorio
