/*
 * Converts the layouts' millimetres into device pixels and draws boxes, rules, fitted text,
 * barcodes and watermarks through a QPainter held by reference, which must outlive the Desenho.
 * The pixel scale comes from the device's logical DPI, and fonts and metrics are built against
 * that same device, so measured widths match drawn ones. Texts are fitted in steps: one line if it
 * fits, otherwise wrapped by quebra, otherwise the size drops by 0.5 pt, down to 2.5 pt. Fonts,
 * metrics and each text's advance are cached per size and weight, so repeated captions and values
 * are measured only once.
 */
#include "desenho.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPen>
#include <algorithm>
#include <utility>
#include <vector>

#include "configuracao_impressao.h"
#include "core/versao.h"

namespace fiscora::relatorio {
namespace {

// DejaVu Sans is what a Debian machine always has; its condensed width
// keeps the long texts of the layouts on fewer lines.
QFont fonteBase() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStretch(QFont::SemiCondensed);
    f.setHintingPreference(QFont::PreferNoHinting);
    // The printouts' texts are Latin: each character is its glyph, so the
    // shaping pass (ligatures, kerning) is skipped for measuring and drawing
    // alike.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// Sizes are keyed in hundredths of a point, rounded, so 5.5 becomes 550 and two sizes that differ
// only by floating-point noise share one cached font, metrics and advance table.
int chave(double pontos) {
    return static_cast<int>(std::lround(pontos * 100));
}

}  // namespace

// One scale serves both axes and is taken from the horizontal DPI: at 1200 dpi a millimetre is
// 1200 / 25.4 ≈ 47.24 pixels.
Desenho::Desenho(QPainter& pintor)
    : pintor_(pintor), pontosPorMm_(pintor.device()->logicalDpiX() / 25.4) {}

// Built on first use and then returned from the cache, so every size and weight gets the base
// font's family, stretch and shaping settings.
QFont Desenho::fonte(double pontos, bool negrito) const {
    const auto k = std::make_pair(chave(pontos), negrito);
    auto it = fontes_.find(k);
    if (it == fontes_.end()) {
        QFont f = fonteBase();
        f.setPointSizeF(pontos);
        f.setBold(negrito);
        it = fontes_.emplace(k, f).first;
    }
    return it->second;
}

// The metrics are made with the painter's device, not the screen, so they use the same resolution
// as the drawing.
const QFontMetricsF& Desenho::metricas(double pontos, bool negrito) const {
    const auto k = std::make_pair(chave(pontos), negrito);
    auto it = metricas_.find(k);
    if (it == metricas_.end())
        it = metricas_.emplace(k, QFontMetricsF(fonte(pontos, negrito), pintor_.device())).first;
    return it->second;
}

// Advances are kept in device pixels, one hash per size and weight, keyed by the exact text;
// larguraTexto turns them into millimetres.
double Desenho::avanco(const QString& texto, double pontos, bool negrito) const {
    QHash<QString, double>& avancos = avancos_[std::make_pair(chave(pontos), negrito)];
    auto it = avancos.constFind(texto);
    if (it == avancos.constEnd()) {
        it = avancos.insert(texto, metricas(pontos, negrito).horizontalAdvance(texto));
    }
    return it.value();
}

double Desenho::larguraTexto(const QString& texto, double pontos, bool negrito) const {
    return avanco(texto, pontos, negrito) / pontosPorMm_;
}

double Desenho::alturaLinha(double pontos) const {
    return metricas(pontos, false).height() / pontosPorMm_;
}

// Greedy wrapping: each '\n' starts a paragraph, words are split at spaces (runs of spaces
// collapse), and words are added while the line still fits. An empty paragraph gives an empty
// line, trailing empty lines are dropped, and at least one line is always returned, so an empty
// text gives one empty string.
std::vector<QString> Desenho::quebra(const QString& texto, double pontos, double largura,
                                     bool negrito) const {
    std::vector<QString> linhas;
    const QFontMetricsF& m = metricas(pontos, negrito);
    const double limite = px(largura);
    const double espaco = avanco(QStringLiteral(" "), pontos, negrito);
    for (const QString& paragrafo : texto.split(QLatin1Char('\n'))) {
        QString atual;
        double larguraAtual = 0;
        for (const QString& palavra : paragrafo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString tentativa =
                atual.isEmpty() ? palavra : atual + QLatin1Char(' ') + palavra;
            // The words' advances add up to the line's, but for a kerning
            // pair across a space: a line that comes close to the limit is
            // measured whole.
            double larguraTentativa =
                (atual.isEmpty() ? 0 : larguraAtual + espaco) + avanco(palavra, pontos, negrito);
            // Only estimates within 2% of the limit are measured again: with a 100 px limit, an
            // estimate of 99 px is measured whole, while 90 or 110 px are trusted as they are.
            if (larguraTentativa > limite * 0.98 && larguraTentativa <= limite * 1.02) {
                larguraTentativa = m.horizontalAdvance(tentativa);
            }
            if (larguraTentativa <= limite) {
                atual = tentativa;
                larguraAtual = larguraTentativa;
                continue;
            }
            if (!atual.isEmpty()) linhas.push_back(atual);
            atual = palavra;
            larguraAtual = avanco(palavra, pontos, negrito);
            // A word wider than the line is cut where the line ends.
            while (m.horizontalAdvance(atual) > limite && atual.size() > 1) {
                qsizetype corte = atual.size() - 1;
                while (corte > 1 && m.horizontalAdvance(atual.left(corte)) > limite) --corte;
                linhas.push_back(atual.left(corte));
                atual = atual.mid(corte);
                larguraAtual = m.horizontalAdvance(atual);
            }
        }
        linhas.push_back(atual);
    }
    while (linhas.size() > 1 && linhas.back().isEmpty()) linhas.pop_back();
    return linhas;
}

void Desenho::caixa(double x, double y, double l, double a, double espessura) {
    pintor_.setPen(QPen(Qt::black, px(espessura)));
    pintor_.setBrush(Qt::NoBrush);
    pintor_.drawRect(ret(x, y, l, a));
}

void Desenho::linha(double x1, double y1, double x2, double y2, double espessura,
                    Qt::PenStyle estilo) {
    pintor_.setPen(QPen(Qt::black, px(espessura), estilo));
    pintor_.drawLine(QPointF(px(x1), px(y1)), QPointF(px(x2), px(y2)));
}

void Desenho::preenche(double x, double y, double l, double a, const QColor& cor) {
    pintor_.fillRect(ret(x, y, l, a), cor);
}

// An empty text draws nothing. Each attempt is first tried as one line, then as wrapped lines at
// the same size, and it is accepted when the lines times the line height fit in a, with 0.01 mm of
// slack. Otherwise the size drops 0.5 pt, so an 8 pt value tries 7.5, 7 and so on. At 2.5 pt the
// last wrap is drawn even if it is taller than the box.
void Desenho::texto(double x, double y, double l, double a, const QString& texto, double pontos,
                    Qt::Alignment alinhamento, bool negrito) {
    if (texto.isEmpty()) return;
    double tamanho = pontos;
    std::vector<QString> linhas{texto};
    for (;;) {
        const double altura = alturaLinha(tamanho);
        if (larguraTexto(texto, tamanho, negrito) <= l && altura <= a + 0.01 &&
            !texto.contains(QLatin1Char('\n'))) {
            linhas = {texto};
            break;
        }
        linhas = quebra(texto, tamanho, l, negrito);
        if (static_cast<double>(linhas.size()) * altura <= a + 0.01) break;
        // Below the smallest size only a value that cannot be held otherwise.
        if (tamanho <= 2.5) break;
        tamanho -= 0.5;
    }
    const double altura = alturaLinha(tamanho) * static_cast<double>(linhas.size());
    double topo = y;
    // Without AlignVCenter or AlignBottom the block starts at y; the horizontal flags go on to
    // linhas line by line.
    if (alinhamento & Qt::AlignVCenter) topo = y + (a - altura) / 2;
    if (alinhamento & Qt::AlignBottom) topo = y + a - altura;
    const Qt::Alignment horizontal = alinhamento & Qt::AlignHorizontal_Mask;
    this->linhas(x, topo, l, linhas, tamanho, horizontal, negrito);
}

void Desenho::linhas(double x, double y, double l, const std::vector<QString>& linhas,
                     double pontos, Qt::Alignment alinhamento, bool negrito) {
    // Placed by hand at their baselines: drawText into a rectangle lays every
    // line out again, which costs more than the rest of a page.
    const QFontMetricsF& m = metricas(pontos, negrito);
    pintor_.setFont(fonte(pontos, negrito));
    pintor_.setPen(Qt::black);
    const double altura = m.height();
    // The first baseline is the ascent below the top, and each next one is a full font height
    // lower, so n lines take n times alturaLinha.
    double base = px(y) + m.ascent();
    for (const QString& linha : linhas) {
        double xl = px(x);
        if (alinhamento & (Qt::AlignRight | Qt::AlignHCenter)) {
            // Right and centred lines are offset by the cached advance, so the same string is not
            // measured again on every page.
            const double sobra = px(l) - avanco(linha, pontos, negrito);
            xl += alinhamento & Qt::AlignRight ? sobra : sobra / 2;
        }
        pintor_.drawText(QPointF(xl, base), linha);
        base += altura;
    }
}

// The caption is one line at kFonteMinima in the top-left corner. The value is centred vertically
// in the rest of the box, less a 0.4 mm bottom margin, and only its horizontal alignment comes
// from the caller.
void Desenho::campo(double x, double y, double l, double a, const QString& rotulo,
                    const QString& valor, Qt::Alignment alinhamento, double pontos, bool negrito) {
    caixa(x, y, l, a);
    const double alturaRotulo = alturaLinha(kFonteMinima);
    texto(x + 0.6, y + 0.2, l - 1.2, alturaRotulo, rotulo, kFonteMinima,
          Qt::AlignLeft | Qt::AlignTop);
    texto(x + 0.6, y + 0.2 + alturaRotulo, l - 1.2, a - alturaRotulo - 0.4, valor, pontos,
          (alinhamento & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, negrito);
}

void Desenho::tituloBloco(double x, double y, double l, const QString& titulo) {
    // The title is 3.2 mm tall and aligned to its bottom, so it sits just above the box that
    // follows it.
    texto(x, y, l, 3.2, titulo, 6, Qt::AlignLeft | Qt::AlignBottom, true);
}

// The bars' module positions are stretched to fit the width l. A code with no modules draws
// nothing, and the pen is turned off so no outline widens the bars.
void Desenho::codigoBarras(double x, double y, double l, double a, const CodigoBarras& codigo) {
    if (codigo.modulos <= 0) return;
    const double modulo = l / codigo.modulos;
    pintor_.setPen(Qt::NoPen);
    pintor_.setBrush(Qt::black);
    for (const Barra& b : codigo.barras)
        pintor_.drawRect(ret(x + b.inicio * modulo, y, b.largura * modulo, a));
    pintor_.setBrush(Qt::NoBrush);
}

void Desenho::marcaDagua(double x, double y, double l, double a, const QString& texto,
                         const QColor& cor) {
    // Level, so that the mark reads as text (a search, a screen reader), and
    // as large as the width allows.
    double pontos = 60;
    while (pontos > 10 && larguraTexto(texto, pontos, true) > l * 0.9) pontos -= 2;
    pintor_.setFont(fonte(pontos, true));
    pintor_.setPen(cor);
    pintor_.drawText(ret(x, y, l, a), Qt::AlignCenter, texto);
}

void Desenho::marcasDocumento(double x, double y, double l, double a, const QString& cancelamento,
                              bool homologacao) {
    std::vector<std::pair<QString, QColor>> marcas;
    if (!cancelamento.isEmpty()) marcas.emplace_back(cancelamento, QColor(200, 0, 0, 90));
    if (homologacao) marcas.emplace_back(QStringLiteral("SEM VALOR FISCAL"), QColor(0, 0, 0, 60));
    // The height is split into one band more than there are marks, and each mark is centred on a
    // boundary in a 30 mm box. One mark lands at a/2; with both, the red cancellation mark is at
    // a/3 and the homologation mark at 2a/3.
    const double faixa = a / static_cast<double>(marcas.size() + 1);
    for (std::size_t i = 0; i < marcas.size(); ++i) {
        const double centro = y + faixa * static_cast<double>(i + 1);
        marcaDagua(x, centro - 15, l, 30, marcas[i].first, marcas[i].second);
    }
}

void Desenho::linhaSistema(double x, double base, double l, double altura) {
    // The text fills the band from base − altura + 0.5 to base, so its bottom ends at base,
    // right-aligned.
    texto(x, base - altura + 0.5, l, altura - 0.5,
          QStringLiteral("Fiscora | ") +
              QString::fromUtf8(enderecoProduto().data(),
                                static_cast<qsizetype>(enderecoProduto().size())),
          5.5, Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace fiscora::relatorio
