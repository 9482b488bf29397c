// The issuer's box of the DANFE and the DACTE, drawn where their layouts say.

#include "bloco_emitente.h"

namespace fiscora::relatorio {

// The frame takes the layout's full height before anything is drawn in it. The name and the lines
// share one text column: it starts 1 mm inside the box and is 2 mm narrower than the box.
void blocoEmitente(Desenho& d, double x, double y, double largura, const LeiauteEmitente& leiaute,
                   const QImage& logo, const QString& nome, const QString& linhas) {
    d.caixa(x, y, largura, leiaute.altura);
    if (leiaute.rotulo) {
        d.texto(x + 0.6, y + 0.2, largura - 1.2, 2.2, QString::fromUtf8(leiaute.rotulo),
                kFonteMinima, Qt::AlignLeft | Qt::AlignTop);
    }
    double xt = x + 1;
    double lt = largura - 2;
    if (!logo.isNull()) {
        const double lado = leiaute.ladoLogo;
        QSizeF tamanho = logo.size();
        // The square's side in millimetres becomes pixels, and the image is fitted inside it with
        // its proportions kept.
        tamanho.scale(d.px(lado), d.px(lado), Qt::KeepAspectRatio);
        d.pintor().drawImage(
            QRectF(d.px(x + 1),
                   d.px(y + leiaute.topoLogo + (lado - tamanho.height() / d.px(1)) / 2),
                   tamanho.width(), tamanho.height()),
            logo);
        // The logo's side plus a 1 mm gap is taken from the text column's left.
        xt += lado + 1;
        lt -= lado + 1;
    }
    d.texto(xt, y + leiaute.topoNome, lt, leiaute.alturaNome, nome, 10, Qt::AlignCenter, true);
    d.texto(xt, y + leiaute.topoLinhas, lt, leiaute.alturaLinhas, linhas, 7,
            Qt::AlignHCenter | Qt::AlignTop);
}

}  // namespace fiscora::relatorio
