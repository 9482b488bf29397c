// The DANFE's pages: what each page holds (the fixed blocks on the first,
// the header on every one, the items and the additional information flowing
// on), then the drawing of each.

#include "danfe.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <optional>

#include "configuracao_impressao.h"
#include "danfe_interno.h"
#include "erro_relatorio.h"
#include "grava_pdf.h"

namespace fiscora::relatorio {
namespace {

using namespace danfe;

// Where the items and the additional information go on one page.
struct Pagina {
    std::size_t itemInicio = 0, itemFim = 0;
    std::size_t infInicio = 0, infFim = 0;  // lines continued after the items
    double alturaItens = 0;                 // the table's frame, title included
};

// The whole layout, computed before drawing: one Pagina per sheet, the additional information
// already wrapped into lines, and how many of them the first page keeps.
struct Plano {
    std::vector<Pagina> paginas;
    std::vector<QString> linhasAdicionais;
    std::size_t linhasPrimeiraPagina = 0;  // in the first page's box
};

Geometria geometria(bool paisagem) {
    const Margens& m = kConfiguracaoDanfe.margens;
    Geometria g;
    g.paisagem = paisagem;
    g.largura = paisagem ? 297 : 210;
    g.altura = paisagem ? 210 : 297;
    g.x = m.esquerda;
    g.y = m.superior;
    g.l = g.largura - m.esquerda - m.direita;
    g.a = g.altura - m.superior - m.inferior;
    if (paisagem) {
        // The stub stands on the left, as a strip as wide as its height.
        g.canhotoX = g.x;
        // The content then starts kCanhoto further right and loses that width, so nothing drawn
        // from g.x overlaps the strip at canhotoX.
        g.x += kCanhoto;
        g.l -= kCanhoto;
    }
    return g;
}

// True when CRT is "1" or "4", or when any item carries a non-empty CSOSN even under another CRT.
bool simplesNacional(const NFe& nfe) {
    if (nfe.CRT == "1" || nfe.CRT == "4") return true;
    for (const ItemNFe& item : nfe.itens)
        if (!item.icms.CSOSN.empty()) return true;
    return false;
}

// The height the first page's fixed blocks leave for the items.
double alturaFixaPrimeira(const Contexto& c) {
    double a = kCabecalho + kTitulo + 3 * kLinhaCampo + alturaDuplicatas(c.nfe) + kTitulo +
               2 * kLinhaCampo + alturaTransporte(c.nfe) + kTitulo + kDadosAdicionais + kRodape;
    if (temIssqn(c.nfe)) a += kTitulo + kLinhaCampo;
    // In landscape the stub takes width instead, and geometria has already removed it.
    if (!c.g.paisagem) a += kCanhoto;
    return a;
}

// Splits the item rows and the wrapped text lines into pages. The first page is always made, even
// with no items and no text. Each later page takes the next rows, then the remaining text lines
// once all rows are placed.
Plano planeja(Desenho& d, const Contexto& c, const TabelaItens& tabela) {
    Plano plano;
    plano.linhasAdicionais =
        d.quebra(textoAdicional(c.nfe), kFonteAdicionais, larguraInformacoes(c.g));
    // Wrapping an empty text yields one empty line. Clearing it keeps that line from being placed
    // as text.
    if (plano.linhasAdicionais.size() == 1 && plano.linhasAdicionais.front().isEmpty())
        plano.linhasAdicionais.clear();
    const double lh = d.alturaLinha(kFonteAdicionais);
    // Whole lines that fit in the box after 2.6 mm of padding, truncated. If the box were 30 mm
    // and lh 2.5 mm, 27.4 / 2.5 = 10.96 gives 10 lines.
    const auto cabemNaCaixa = static_cast<std::size_t>((kDadosAdicionais - 2.6) / lh);
    plano.linhasPrimeiraPagina = std::min(cabemNaCaixa, plano.linhasAdicionais.size());

    const double cabecalhoTabela = kTitulo + tabela.alturaCabecalho();
    const double areaPrimeira = c.g.a - alturaFixaPrimeira(c);
    const double areaSeguinte = c.g.a - kCabecalho - kRodape;

    std::size_t item = 0;
    std::size_t linhaInf = plano.linhasPrimeiraPagina;
    bool primeira = true;
    while (primeira || item < tabela.quantidade() || linhaInf < plano.linhasAdicionais.size()) {
        Pagina p;
        const double area = primeira ? areaPrimeira : areaSeguinte;
        double usado = 0;
        p.itemInicio = item;
        // The first page reserves the table's title and captions even with no items. Only later
        // pages force one row past the area. So if the first row is taller than the first page's
        // area, page one ends with no rows, and page two takes that row regardless of its height.
        if (primeira || item < tabela.quantidade()) {
            usado = cabecalhoTabela;
            // At least one row per page, so that no row can stall the flow.
            while (item < tabela.quantidade() && (usado + tabela.alturaLinha(item) <= area ||
                                                  (item == p.itemInicio && !primeira))) {
                usado += tabela.alturaLinha(item);
                ++item;
            }
        }
        p.itemFim = item;
        p.infInicio = p.infFim = linhaInf;
        // Text continues only on pages after the first, and only once every item is placed.
        // Example: all items fit on page one and there are 25 text lines, 10 of them in the box.
        // Page two then has no rows, usado stays 0, and it takes as many of the other 15 lines as
        // the area minus the title and 2.6 mm allows.
        if (item == tabela.quantidade() && linhaInf < plano.linhasAdicionais.size() && !primeira) {
            // The rest of the additional information below the last items.
            const double livre = area - usado - kTitulo - 2.6;
            const auto cabem = livre > lh ? static_cast<std::size_t>(livre / lh) : 0;
            p.infFim = std::min(plano.linhasAdicionais.size(), linhaInf + cabem);
            linhaInf = p.infFim;
        }
        // The table's frame fills the page's area when items go on after it,
        // and ends at its last row otherwise.
        p.alturaItens = item < tabela.quantidade() || primeira ? area : usado;
        if (p.itemInicio == p.itemFim && !primeira) p.alturaItens = 0;
        plano.paginas.push_back(p);
        primeira = false;
    }
    return plano;
}

// Draws one planned page top-down, advancing y by each block's returned height, so the order of
// calls is the vertical order on paper.
void desenhaPagina(Desenho& d, const Contexto& c, const Plano& plano, TabelaItens& tabela,
                   std::size_t indice) {
    const Pagina& p = plano.paginas[indice];
    const bool primeira = indice == 0;
    double y = c.g.y;
    if (primeira) {
        if (c.g.paisagem) {
            // The stub, turned to read from the bottom up along the left edge.
            QPainter& pintor = d.pintor();
            pintor.save();
            // Moves the origin to the content area's bottom-left and turns it by -90 degrees. The
            // stub's x axis then runs up the page, and its width c.g.a spans the inner height.
            // save and restore keep the turn off the rest of the page.
            pintor.translate(d.px(c.g.canhotoX), d.px(c.g.y + c.g.a));
            pintor.rotate(-90);
            canhoto(d, c, 0, 0, c.g.a);
            pintor.restore();
        } else {
            y += canhoto(d, c, c.g.x, y, c.g.l);
        }
    }
    // The page number is indice + 1. The total comes from c.folhas, which is set from the plan
    // before any page is drawn.
    y += cabecalho(d, c, y, static_cast<int>(indice) + 1);
    if (primeira) {
        y += destinatario(d, c, y);
        y += duplicatas(d, c, y);
        y += impostos(d, c, y);
        y += transporte(d, c, y);
    }
    if (p.alturaItens > 0) {
        // Rows start below the title and column captions. Shading follows each item's overall
        // index, so the alternation carries on across page breaks.
        double yl = y + kTitulo + tabela.alturaCabecalho();
        for (std::size_t i = p.itemInicio; i < p.itemFim; ++i) {
            tabela.linha(i, yl, i % 2 == 1);
            yl += tabela.alturaLinha(i);
        }
        // The frame takes the plan's height, so on the first page it reaches the area's bottom
        // even when the rows end earlier.
        tabela.moldura(y, p.alturaItens);
        y += p.alturaItens;
    }
    if (primeira) {
        y += issqn(d, c, y);
        const std::vector<QString> linhas(
            plano.linhasAdicionais.begin(),
            plano.linhasAdicionais.begin() +
                static_cast<std::ptrdiff_t>(plano.linhasPrimeiraPagina));
        dadosAdicionais(d, c, y, kDadosAdicionais, linhas);
    } else if (p.infFim > p.infInicio) {
        const std::vector<QString> linhas(
            plano.linhasAdicionais.begin() + static_cast<std::ptrdiff_t>(p.infInicio),
            plano.linhasAdicionais.begin() + static_cast<std::ptrdiff_t>(p.infFim));
        // A continuation box is sized to its own lines plus 2.8 mm, not to the fixed box height.
        const double a = static_cast<double>(linhas.size()) * d.alturaLinha(kFonteAdicionais) + 2.8;
        continuacaoDadosAdicionais(d, c, y, a, linhas);
    }
    rodape(d, c);
    marcas(d, c);
}

struct Preparo {
    Contexto contexto;
    std::optional<TabelaItens> tabela;
    Plano plano;
};

}  // namespace

void desenhaDanfe(QPagedPaintDevice& destino, const NFe& nfe, const OpcoesDanfe& opcoes) {
    // tpImp "2" selects landscape. The page count starts at 1 until the plan replaces it.
    Contexto c{nfe, opcoes, geometria(nfe.tpImp == "2"), {}, simplesNacional(nfe), 1};
    destino.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      c.g.paisagem ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    if (!opcoes.logo.empty()) c.logo.load(QString::fromStdString(opcoes.logo.string()));
    QPainter pintor;
    // A device the painter cannot open ends the drawing with ErroRelatorio before anything is
    // planned.
    if (!pintor.begin(&destino))
        throw ErroRelatorio("Não foi possível iniciar o desenho do DANFE.");
    pintor.setRenderHint(QPainter::Antialiasing, false);
    Desenho d(pintor);
    TabelaItens tabela(d, c);
    const Plano plano = planeja(d, c, tabela);
    c.folhas = static_cast<int>(plano.paginas.size());
    for (std::size_t i = 0; i < plano.paginas.size(); ++i) {
        if (i > 0) destino.newPage();
        desenhaPagina(d, c, plano, tabela, i);
    }
    pintor.end();
}

QByteArray danfePdf(const NFe& nfe, const OpcoesDanfe& opcoes) {
    return geraPdf(QStringLiteral("DANFE %1").arg(QString::fromStdString(nfe.chave)),
                   [&](QPagedPaintDevice& destino) { desenhaDanfe(destino, nfe, opcoes); });
}

void gravaDanfePdf(const NFe& nfe, const OpcoesDanfe& opcoes,
                   const std::filesystem::path& arquivo) {
    gravaArquivo(danfePdf(nfe, opcoes), arquivo);
}

// Counts pages by running the same setup and plan against a discarded PDF without drawing. The
// setup must stay in step with desenhaDanfe's for the counts to agree.
int paginasDanfe(const NFe& nfe, const OpcoesDanfe& opcoes) {
    QByteArray descarte;
    int folhas = 0;
    geraPdf(QString(), [&](QPagedPaintDevice& destino) {
        Contexto c{nfe, opcoes, geometria(nfe.tpImp == "2"), {}, simplesNacional(nfe), 1};
        destino.setPageLayout(QPageLayout(
            QPageSize(QPageSize::A4), c.g.paisagem ? QPageLayout::Landscape : QPageLayout::Portrait,
            QMarginsF(0, 0, 0, 0)));
        QPainter pintor(&destino);
        Desenho d(pintor);
        TabelaItens tabela(d, c);
        folhas = static_cast<int>(planeja(d, c, tabela).paginas.size());
    });
    return folhas;
}

}  // namespace fiscora::relatorio
