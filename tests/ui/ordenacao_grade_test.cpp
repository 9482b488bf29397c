// A grid sorted by a clicked column against a real embedded database: the
// pages still follow one another without losing or repeating a row when the
// column holds ties and NULLs, in both directions, and a click on a caption
// sorts while a second one reverses.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <set>

#include "db/registro_eventos.h"
#include "support/banco_teste.h"
#include "ui/grade/grade.h"

namespace fiscora {
namespace {

constexpr int kLinhas = 2 * ModeloConsulta::kTamanhoPagina + 57;

class OrdenacaoGrade : public teste::ComBancoTeste {
protected:
    void SetUp() override {
        banco.criaEsquema();
        // Few distinct values, so that ties cross the pages, and NULLs.
        emTransacao(conexao(), [&] {
            for (int i = 0; i < kLinhas; ++i) {
                const Valor nota = i % 10 == 0 ? Valor(Nulo{}) : Valor(std::int64_t{i % 7});
                const Valor serie = i % 4 == 0 ? Valor(Nulo{}) : Valor("S" + std::to_string(i % 3));
                conexao().executa(sqlGravaLog(conexao().tipo()),
                                  {{"dt_log", DataHora{2021, 6, 1, 0, 0, 0}},
                                   {"hr_log", DataHora{1899, 12, 30, 8, 0, 0}},
                                   {"ds_log", "registro " + std::to_string(i)},
                                   {"nr_chave", std::string()},
                                   {"tp_log", std::string("A")},
                                   {"tp_nota", std::string("E")},
                                   {"nm_entidade", std::string()},
                                   {"nr_nota", nota},
                                   {"ds_serie", serie},
                                   {"dt_emissao", Nulo{}},
                                   {"ds_arquivo", std::string()}});
            }
        });
    }

    // Every row of the search, read page after page as the view would.
    static std::vector<std::pair<Valor, std::int64_t>> todas(Grade& g, const char* campo) {
        ModeloConsulta& m = g.modelo();
        m.leLinhas(0, m.rowCount() - 1);
        std::vector<std::pair<Valor, std::int64_t>> linhas;
        for (int l = 0; l < m.rowCount(); ++l) {
            linhas.emplace_back(m.valor(l, campo), inteiroDe(m.valor(l, "ID_LOG")));
        }
        return linhas;
    }
};

// -1, 0 or 1 for two values of the same column (numbers, texts or dates).
int compara(const Valor& a, const Valor& b) {
    if (const auto* n = std::get_if<std::int64_t>(&a)) {
        const std::int64_t m = std::get<std::int64_t>(b);
        return *n < m ? -1 : (*n > m ? 1 : 0);
    }
    if (const auto* d = std::get_if<DataHora>(&a)) {
        const auto c = *d <=> std::get<DataHora>(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const int c = bytesDe(a).compare(bytesDe(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// NULL sorts below every value; ties keep the key's order.
bool emOrdem(const std::pair<Valor, std::int64_t>& a, const std::pair<Valor, std::int64_t>& b,
             bool decrescente) {
    const bool nulaA = std::holds_alternative<Nulo>(a.first);
    const bool nulaB = std::holds_alternative<Nulo>(b.first);
    if (nulaA != nulaB) return decrescente ? nulaB : nulaA;
    const int c = nulaA ? 0 : compara(a.first, b.first);
    if (c != 0) return decrescente ? c > 0 : c < 0;
    return a.second < b.second;
}

TEST_F(OrdenacaoGrade, EveryRowComesOnceInTheColumnsOrderAcrossThePages) {
    Grade g(conexao(), gradeRegistros());
    g.pesquisa({});
    const struct {
        const char* campo;
        Qt::SortOrder sentido;
    } casos[] = {{"NR_NOTA", Qt::AscendingOrder},
                 {"NR_NOTA", Qt::DescendingOrder},
                 {"DS_SERIE", Qt::AscendingOrder},
                 {"DS_SERIE", Qt::DescendingOrder},
                 {"DT_LOG", Qt::DescendingOrder}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.campo) +
                     (caso.sentido == Qt::DescendingOrder ? " desc" : " asc"));
        g.ordena(gradeRegistros().indice(caso.campo), caso.sentido);
        QApplication::processEvents();  // the count follows the first page
        EXPECT_EQ(g.modelo().rowCount(), kLinhas);
        EXPECT_EQ(g.modelo().linhasLidas(), ModeloConsulta::kTamanhoPagina);
        const auto linhas = todas(g, caso.campo);
        ASSERT_EQ(static_cast<int>(linhas.size()), kLinhas);
        std::set<std::int64_t> ids;
        for (const auto& l : linhas) ids.insert(l.second);
        EXPECT_EQ(static_cast<int>(ids.size()), kLinhas);
        const bool decrescente = caso.sentido == Qt::DescendingOrder;
        for (std::size_t i = 1; i < linhas.size(); ++i) {
            ASSERT_TRUE(emOrdem(linhas[i - 1], linhas[i], decrescente)) << "row " << i;
        }
    }
    // Back to the key's order.
    g.ordena(-1);
    const auto linhas = todas(g, "ID_LOG");
    for (std::size_t i = 1; i < linhas.size(); ++i) {
        ASSERT_LT(linhas[i - 1].second, linhas[i].second);
    }
}

TEST_F(OrdenacaoGrade, AClickOnACaptionSortsAndASecondReverses) {
    Grade g(conexao(), gradeRegistros());
    g.resize(1200, 400);
    g.show();
    g.pesquisa({});
    QHeaderView* cabecalho = g.visao().header();
    const int nota = gradeRegistros().indice("NR_NOTA");
    const QPoint centro(cabecalho->sectionViewportPosition(nota) + cabecalho->sectionSize(nota) / 2,
                        cabecalho->height() / 4);
    QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {}, centro);
    EXPECT_EQ(g.colunaOrdenada(), nota);
    const Qt::SortOrder primeiro = cabecalho->sortIndicatorOrder();
    auto linhas = todas(g, "NR_NOTA");
    EXPECT_TRUE(std::holds_alternative<Nulo>(linhas.front().first) ==
                (primeiro == Qt::AscendingOrder));

    QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {}, centro);
    EXPECT_EQ(g.colunaOrdenada(), nota);
    EXPECT_NE(cabecalho->sortIndicatorOrder(), primeiro);
    linhas = todas(g, "NR_NOTA");
    EXPECT_TRUE(std::holds_alternative<Nulo>(linhas.front().first) ==
                (primeiro != Qt::AscendingOrder));

    // A text blob cannot be sorted by: the order stays.
    const int mensagem = gradeRegistros().indice("DS_LOG");
    EXPECT_FALSE(g.ordenavel(mensagem));
    g.ordena(mensagem);
    EXPECT_EQ(g.colunaOrdenada(), nota);
    EXPECT_EQ(cabecalho->sortIndicatorSection(), nota);
}

}  // namespace
}  // namespace fiscora
