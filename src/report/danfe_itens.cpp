// The DANFE's product table: columns, captions and rows. The description and
// the code wrap onto as many lines as they need, the item's additional
// information under its description; the numbers shrink within their cells.

#include <algorithm>

#include "configuracao_impressao.h"
#include "danfe_interno.h"
#include "formatos_impressao.h"

namespace fiscora::relatorio::danfe {
namespace {

// Item size in points; the row heights are also counted in this size's line height.
constexpr double kFonteItem = 6;
// In millimetres, and not scaled: however long the codes are, this column never gets wider than
// this.
constexpr double kLarguraMaximaCodigo = 40;

QString cst(const ItemNFe& item) {
    // The origin digit comes first, followed by the CSOSN when present, otherwise the CST: origin
    // "0" with CST "00" prints "000".
    return qs(item.icms.orig + (item.icms.CSOSN.empty() ? item.icms.CST : item.icms.CSOSN));
}

// An empty value stays blank instead of becoming zero, unlike the money fields of the fixed
// blocks.
QString numero(const std::string& decimal, int minimas, int maximas) {
    return decimal.empty() ? QString() : qs(decimalBr(decimal, minimas, maximas));
}

}  // namespace

// The code column is sized from the longest cProd, counted in QString characters, and is capped at
// 40 mm, without the geometry's scale. The other columns are scaled, and the description takes
// whatever remains. Each row's lines and height are worked out here once, so later pages only draw
// them.
TabelaItens::TabelaItens(Desenho& d, const Contexto& c) : d_(d), c_(c) {
    const double e = c.g.escala();
    int maiorCodigo = 0;
    for (const ItemNFe& item : c.nfe.itens)
        maiorCodigo =
            std::max(maiorCodigo, static_cast<int>(QString::fromStdString(item.cProd).size()));
    const double lCodigo =
        std::min(kLarguraMaximaCodigo, unidadesEmMm(larguraCodigoProduto(maiorCodigo)));

    const auto dir = Qt::AlignRight;
    const auto centro = Qt::AlignHCenter;
    colunas_ = {
        {QStringLiteral("CÓDIGO PRODUTO"), lCodigo, Qt::AlignLeft},
        {QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO"), 0, Qt::AlignLeft},
        {QStringLiteral("NCM/SH"), 11 * e, centro},
        {c.simples ? QStringLiteral("O/CSOSN") : QStringLiteral("O/CST"), (c.simples ? 8 : 7) * e,
         centro},
        {QStringLiteral("CFOP"), 7 * e, centro},
        {QStringLiteral("UN"), 7 * e, centro},
        {QStringLiteral("QUANT."), 12 * e, dir},
        {QStringLiteral("VALOR UNIT."), 13 * e, dir},
        {QStringLiteral("VALOR TOTAL"), 13 * e, dir},
        {QStringLiteral("B.CÁLC ICMS"), 12 * e, dir},
        {QStringLiteral("VALOR ICMS"), 11 * e, dir},
        {QStringLiteral("VALOR IPI"), 10 * e, dir},
        {QStringLiteral("ALÍQ. ICMS"), 7 * e, dir},
        {QStringLiteral("ALÍQ. IPI"), 7 * e, dir},
    };
    double ocupada = 0;
    for (const Coluna& col : colunas_) ocupada += col.largura;
    // In portrait the scaled columns take 117 mm (118 with CSOSN), so with a 20 mm code column the
    // description gets 196 − 117 − 20 = 59 mm.
    colunas_[1].largura = c.g.l - ocupada;

    const ConfiguracaoImpressao& cfg = kConfiguracaoDanfe;
    const double lh = d.alturaLinha(kFonteItem);
    linhas_.reserve(c.nfe.itens.size());
    for (const ItemNFe& item : c.nfe.itens) {
        Linha linha;
        // A code shrinks to stay on one line, and wraps only below the smallest size.
        const QString codigo = qs(item.cProd);
        linha.fonteCodigo = kFonteItem;
        // The size drops by 0.5 pt from 6 pt. The −1 leaves the 0.5 mm padding on each side that
        // linha uses, and a code still too wide at kFonteMinima is wrapped by quebra at that size.
        while (linha.fonteCodigo > kFonteMinima &&
               d.larguraTexto(codigo, linha.fonteCodigo) > colunas_[0].largura - 1)
            linha.fonteCodigo -= 0.5;
        linha.codigo = d.quebra(codigo, linha.fonteCodigo, colunas_[0].largura - 1);
        QString descricao = qs(item.xProd);
        // The additional information starts a new paragraph, so quebra always puts it on a line of
        // its own.
        if (!item.infAdProd.empty()) descricao += "\n" + qs(item.infAdProd);
        linha.descricao = d.quebra(descricao, kFonteItem, colunas_[1].largura - 1);
        linha.valores = {qs(item.NCM),
                         cst(item),
                         qs(item.CFOP),
                         qs(item.uCom),
                         numero(item.qCom, cfg.casasQuantidade, 4),
                         numero(item.vUnCom, cfg.casasValorUnitario, 10),
                         numero(item.vProd, 2, 2),
                         numero(item.icms.vBC, 2, 2),
                         numero(item.icms.vICMS, 2, 2),
                         numero(item.vIPI, 2, 2),
                         numero(item.icms.pICMS, 2, 4),
                         numero(item.pIPI, 2, 4)};
        const auto n = std::max(linha.codigo.size(), linha.descricao.size());
        // The row height is whichever of the code and description has more lines, times the 6 pt
        // line height, plus 0.4 mm above and below: 3 lines give 3 × lh + 0.8.
        linha.altura = static_cast<double>(n) * lh + 0.8;
        linhas_.push_back(std::move(linha));
    }
}

// a covers everything from the title down, so each column's body box runs from below its caption
// to y + a. Rows drawn later by linha add no rules of their own.
void TabelaItens::moldura(double y, double a) {
    d_.tituloBloco(c_.g.x, y, c_.g.l, QStringLiteral("DADOS DOS PRODUTOS / SERVIÇOS"));
    y += kTitulo;
    double x = c_.g.x;
    for (const Coluna& col : colunas_) {
        d_.caixa(x, y, col.largura, alturaCabecalho());
        d_.texto(x + 0.3, y + 0.2, col.largura - 0.6, alturaCabecalho() - 0.4, col.rotulo, 5,
                 Qt::AlignCenter);
        d_.caixa(x, y + alturaCabecalho(), col.largura, a - kTitulo - alturaCabecalho());
        x += col.largura;
    }
}

void TabelaItens::linha(std::size_t i, double y, bool alternada) {
    const Linha& linha = linhas_[i];
    // The shading is inset 0.1 mm on each side so it does not cover the outer rules.
    if (alternada && kConfiguracaoDanfe.linhasAlternadas)
        d_.preenche(c_.g.x + 0.1, y, c_.g.l - 0.2, linha.altura, QColor(236, 236, 236));
    double x = c_.g.x;
    d_.linhas(x + 0.5, y + 0.4, colunas_[0].largura - 1, linha.codigo, linha.fonteCodigo);
    x += colunas_[0].largura;
    d_.linhas(x + 0.5, y + 0.4, colunas_[1].largura - 1, linha.descricao, kFonteItem);
    x += colunas_[1].largura;
    const double lh = d_.alturaLinha(kFonteItem);
    // valores[k] belongs to column k + 2, after the code and the description. Each value gets a
    // single 6 pt line, and texto shrinks it to fit the column's width.
    for (std::size_t k = 0; k < linha.valores.size(); ++k) {
        const Coluna& col = colunas_[k + 2];
        d_.texto(x + 0.4, y + 0.4, col.largura - 0.8, lh, linha.valores[k], kFonteItem,
                 col.alinhamento | Qt::AlignVCenter);
        x += col.largura;
    }
}

}  // namespace fiscora::relatorio::danfe
