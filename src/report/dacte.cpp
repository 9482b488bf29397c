// The DACTE's pages: the fixed blocks on the first, the header on every one,
// the originating documents and the observations flowing on, then the
// drawing of each.

#include "dacte.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <algorithm>

#include "configuracao_impressao.h"
#include "dacte_interno.h"
#include "erro_relatorio.h"
#include "grava_pdf.h"

namespace fiscora::relatorio {
namespace {

using namespace dacte;

// Each pair is a half-open range [inicio, fim). A zero alturaDocumentos means the page draws no
// documents table.
struct Pagina {
    std::size_t docInicio = 0, docFim = 0;  // rows of two documents
    std::size_t obsInicio = 0, obsFim = 0;  // lines of the observations
    double alturaDocumentos = 0;            // the table's frame, title included
};

// The whole plan is made before any drawing, so that every page's header can print the total
// number of sheets.
struct Plano {
    std::vector<Pagina> paginas;
    std::vector<QString> linhasObservacoes;
};

// The printable area on an A4 sheet (210 × 297 mm) less the DACTE margins. For example, left 6 and
// right 5.1 give a width of 198.9 mm, and top 8 and bottom 8 give a height of 281 mm.
Geometria geometria() {
    const Margens& m = kConfiguracaoDacte.margens;
    Geometria g;
    g.x = m.esquerda;
    g.y = m.superior;
    g.l = 210 - m.esquerda - m.direita;
    g.a = 297 - m.superior - m.inferior;
    return g;
}

// Every first-page block except the documents table: the stub, the header, four parties and the
// payer, cargo, components, two titled rows, the observation box, the modal, the reserved boxes
// and the footer. The modal's height grows with its fields.
double alturaFixaPrimeira(const CTe& cte) {
    return kCanhoto + kCabecalho + 2 * kParticipante + kTomador + alturaCarga(cte) +
           alturaComponentes(cte) + kTitulo + kLinhaCampo + kTitulo + kObservacoes +
           alturaModal(cte) + kReservado + kRodape;
}

// Breaking the text with the same Desenho that draws it keeps the measured lines and the printed
// lines alike.
Plano planeja(Desenho& d, const Contexto& c) {
    Plano plano;
    plano.linhasObservacoes =
        d.quebra(textoObservacoes(c.cte), kFonteObservacoes, larguraObservacoes(c.g));
    // Breaking an empty text yields one empty line. Clearing it keeps the loop below from adding a
    // page for nothing.
    if (plano.linhasObservacoes.size() == 1 && plano.linhasObservacoes.front().isEmpty())
        plano.linhasObservacoes.clear();
    const double lh = d.alturaLinha(kFonteObservacoes);
    // The 1.2 mm is the 0.6 mm that observacoes leaves above and below its lines.
    const auto linhasNaCaixa = static_cast<std::size_t>((kObservacoes - 1.2) / lh);
    const std::size_t docs = linhasDocumentos(c.cte);

    // The first page: the documents take what the fixed blocks leave.
    Pagina primeira;
    // Clamped at zero when the fixed blocks fill the area. Then livre is negative and no row fits
    // on the first page.
    primeira.alturaDocumentos = std::max(0.0, c.g.a - alturaFixaPrimeira(c.cte));
    const double livre = primeira.alturaDocumentos - alturaCabecalhoDocumentos();
    const auto cabem = livre > 0 ? static_cast<std::size_t>(livre / kLinhaDocumento) : 0;
    primeira.docFim = std::min(docs, cabem);
    primeira.obsFim = std::min(linhasNaCaixa, plano.linhasObservacoes.size());
    plano.paginas.push_back(primeira);

    std::size_t doc = primeira.docFim;
    std::size_t obs = primeira.obsFim;
    // Continuation pages carry only the header and the footer, so the stub and the fixed blocks
    // give their room back.
    const double area = c.g.a - kCabecalho - kRodape;
    // Each pass adds one page and moves at least one row forward while rows remain, so the loop
    // ends.
    while (doc < docs || obs < plano.linhasObservacoes.size()) {
        Pagina p;
        double usado = 0;
        p.docInicio = doc;
        if (doc < docs) {
            usado = alturaCabecalhoDocumentos();
            // At least one row per page, so that nothing stalls the flow.
            while (doc < docs && (usado + kLinhaDocumento <= area || doc == p.docInicio)) {
                usado += kLinhaDocumento;
                ++doc;
            }
            // The rows begin 0.2 mm below the caption rule (y + 3.2 in documentos). The extra 0.4
            // mm gives room for that offset and as much again below the last row.
            p.alturaDocumentos = usado + 0.4;
            usado = p.alturaDocumentos;
        }
        p.docFim = doc;
        p.obsInicio = p.obsFim = obs;
        // Observation lines start only on the page where the documents end, so they follow the
        // table. The title and 1.4 mm of padding are kept out of the room for lines.
        if (doc == docs) {
            const double resto = area - usado - kTitulo - 1.4;
            // When less than one line's height is left, the page takes no lines and the next pass
            // opens a fresh page for them.
            const auto linhas = resto > lh ? static_cast<std::size_t>(resto / lh) : 0;
            p.obsFim = std::min(plano.linhasObservacoes.size(), obs + linhas);
            obs = p.obsFim;
        }
        plano.paginas.push_back(p);
    }
    return plano;
}

// A copy of lines [inicio, fim); planeja keeps fim within the list.
std::vector<QString> trecho(const std::vector<QString>& linhas, std::size_t inicio,
                            std::size_t fim) {
    return {linhas.begin() + static_cast<std::ptrdiff_t>(inicio),
            linhas.begin() + static_cast<std::ptrdiff_t>(fim)};
}

// Each block returns the height it used, and y advances by it, so the order of the calls is the
// order down the page.
void desenhaPagina(Desenho& d, const Contexto& c, const Plano& plano, std::size_t indice) {
    const Pagina& p = plano.paginas[indice];
    const bool primeira = indice == 0;
    double y = c.g.y;
    if (primeira) y += canhoto(d, c, y);
    // Sheet numbers printed are 1-based.
    y += cabecalho(d, c, y, static_cast<int>(indice) + 1);
    if (primeira) {
        y += participantes(d, c, y);
        y += carga(d, c, y);
        y += componentes(d, c, y);
        y += imposto(d, c, y);
    }
    if (p.alturaDocumentos > 0) {
        documentos(d, c, y, p.alturaDocumentos, p.docInicio, p.docFim, !primeira);
        y += p.alturaDocumentos;
    }
    // The first page always draws the fixed-height observation box, even when it has no lines.
    if (primeira) {
        observacoes(d, c, y, kObservacoes, trecho(plano.linhasObservacoes, p.obsInicio, p.obsFim),
                    false);
        // observacoes returns nothing, so the title and the box heights are added here.
        y += kTitulo + kObservacoes;
        y += modal(d, c, y);
        reservado(d, c, y);
    } else if (p.obsFim > p.obsInicio) {
        // A continuation box is sized to its lines: count × line height + 1.4 mm, the same padding
        // planeja reserved.
        const double a =
            static_cast<double>(p.obsFim - p.obsInicio) * d.alturaLinha(kFonteObservacoes) + 1.4;
        observacoes(d, c, y, a, trecho(plano.linhasObservacoes, p.obsInicio, p.obsFim), true);
    }
    // The footer and the marks go on every page.
    rodape(d, c);
    marcas(d, c);
}

}  // namespace

void desenhaDacte(QPagedPaintDevice& destino, const CTe& cte, const OpcoesDacte& opcoes) {
    // folhas starts at 1 and is replaced by the planned count before the first page is drawn.
    Contexto c{cte, opcoes, geometria(), {}, 1};
    destino.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // A logo that fails to load leaves a null image, and blocoEmitente then draws no logo.
    if (!opcoes.logo.empty()) c.logo.load(QString::fromStdString(opcoes.logo.string()));
    QPainter pintor;
    if (!pintor.begin(&destino))
        throw ErroRelatorio("Não foi possível iniciar o desenho do DACTE.");
    pintor.setRenderHint(QPainter::Antialiasing, false);
    Desenho d(pintor);
    const Plano plano = planeja(d, c);
    c.folhas = static_cast<int>(plano.paginas.size());
    for (std::size_t i = 0; i < plano.paginas.size(); ++i) {
        // A new page comes only between pages; the device already holds the first one.
        if (i > 0) destino.newPage();
        desenhaPagina(d, c, plano, i);
    }
    pintor.end();
}

// The PDF's title is "DACTE" followed by the access key. The drawing is handed to geraPdf as a
// callback on its device.
QByteArray dactePdf(const CTe& cte, const OpcoesDacte& opcoes) {
    return geraPdf(QStringLiteral("DACTE %1").arg(QString::fromStdString(cte.chave)),
                   [&](QPagedPaintDevice& destino) { desenhaDacte(destino, cte, opcoes); });
}

void gravaDactePdf(const CTe& cte, const OpcoesDacte& opcoes,
                   const std::filesystem::path& arquivo) {
    gravaArquivo(dactePdf(cte, opcoes), arquivo);
}

}  // namespace fiscora::relatorio
