// A grid grouped by one of its columns, against a real installation whose
// entry notes the folder run filed: one group row per value with its count
// and "Total", the NULL group, the rows under each group read on expansion,
// the filters narrowing the groups, a long group read a page at a time, and
// the group-by box driven from the ribbon, the header and a drop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <map>
#include <set>

#include "consulta/formatos.h"
#include "db/registro_eventos.h"
#include "janela_teste.h"
#include "support/registros_log_teste.h"
#include "ui/faixa/faixa.h"
#include "ui/grade/caixa_agrupamento.h"
#include "ui/grade/grade.h"
#include "ui/grade/modelo_grupos.h"
#include "ui/paginas/pagina_registros.h"

namespace fiscora {
namespace {

constexpr const char* kOutroFornecedor = "44555666000181";

struct NotaFiscal {
    std::uint32_t numero;
    const char* fornecedor;
    const char* placa;  // empty: no vehicle, NR_PLACA stays NULL
    const char* situacao;
};

const NotaFiscal kNotas[] = {
    {501, teste::kFornecedorTeste, "ABC1234", "R"}, {502, teste::kFornecedorTeste, "", "P"},
    {503, kOutroFornecedor, "ABC1234", "R"},        {504, kOutroFornecedor, "XYZ9876", "C"},
    {505, teste::kFornecedorTeste, "", "P"},
};

// An exact decimal ("1234.56", "-3") in ten-thousandths, and back.
std::int64_t emDecimos(const std::string& decimal) {
    const bool negativo = !decimal.empty() && decimal[0] == '-';
    const std::string texto = negativo ? decimal.substr(1) : decimal;
    const auto ponto = texto.find('.');
    std::string fracao = ponto == std::string::npos ? "" : texto.substr(ponto + 1);
    fracao.resize(4, '0');
    const std::int64_t v = std::stoll(texto.substr(0, ponto)) * 10000 + std::stoll(fracao);
    return negativo ? -v : v;
}

std::string deDecimos(std::int64_t v) {
    std::string fracao = std::to_string(v % 10000);
    return std::to_string(v / 10000) + "." + std::string(4 - fracao.size(), '0') + fracao;
}

class GradeAgrupada : public ::testing::Test {
protected:
    static inline teste::InstalacaoJanela* amb = nullptr;
    static inline std::map<std::uint32_t, std::int64_t> totais;  // VR_TOTAL of each note

    static void SetUpTestSuite() {
        amb = new teste::InstalacaoJanela;
        amb->abre();
        std::vector<std::pair<std::string, std::string>> arquivos;
        for (const NotaFiscal& n : kNotas) {
            gerador::OpcoesNFe o;
            o.cnpjEmitente = n.fornecedor;
            o.destinatario = teste::kEmpresaPropria;
            o.numero = n.numero;
            o.emissao = hoje();
            o.placa = n.placa;
            arquivos.emplace_back("nfe" + std::to_string(n.numero) + ".xml",
                                  amb->gerador.geraNFe(o).xml);
        }
        amb->arquiva(arquivos);
        for (const NotaFiscal& n : kNotas) {
            amb->conexao().executa(
                "UPDATE snfetne SET fg_ent = :fg_ent WHERE nr_nota = :nr_nota",
                {{"fg_ent", std::string(n.situacao)}, {"nr_nota", std::int64_t{n.numero}}});
            const Resultado r =
                amb->conexao().consulta("SELECT vr_total FROM snfetne WHERE nr_nota = :nr_nota",
                                        {{"nr_nota", std::int64_t{n.numero}}});
            totais[n.numero] = emDecimos(std::get<Decimal>(r.linhas.at(0).at(0)).texto);
        }
    }

    static void TearDownTestSuite() {
        delete amb;
        amb = nullptr;
    }

    void TearDown() override {
        entradas().desagrupa();
        QAction* agrupar = janela().comando(QStringLiteral("btnToolsAgrupar"));
        if (agrupar->isChecked()) agrupar->trigger();
    }

    JanelaPrincipal& janela() { return *amb->janela; }

    // The entry grid, searched.
    Grade& entradas() {
        janela().rdGrpTipoNfe->setCurrentIndex(0);
        janela().faixa().selecionaAba(QStringLiteral("NF-e"));
        QApplication::processEvents();
        janela().comando(QStringLiteral("btnPesqN"))->trigger();
        return *janela().grade("sfnetne");
    }

    // The group's row as the grid shows it, its total summed here note by note.
    static QString textoEsperado(const QString& coluna, const QString& valor,
                                 const std::vector<std::uint32_t>& notas) {
        std::int64_t soma = 0;
        for (const auto n : notas) soma += totais.at(n);
        return QStringLiteral("%1: %2 (%3 registro(s), Total: %4)")
            .arg(coluna, valor)
            .arg(notas.size())
            .arg(QString::fromStdString(*formataMoeda(deDecimos(soma))));
    }

    // Expands the group and gives the note numbers of the rows under it.
    static std::set<std::uint32_t> notasDoGrupo(Grade& g, int grupo) {
        ModeloGrupos& m = g.grupos();
        const QModelIndex i = m.index(grupo, 0);
        EXPECT_EQ(m.rowCount(i), 0) << "read before the group was expanded";
        g.visao().expand(i);
        EXPECT_TRUE(QTest::qWaitFor([&] { return m.rowCount(i) == m.quantidade(grupo); }));
        std::set<std::uint32_t> notas;
        for (int linha = 0; linha < m.rowCount(i); ++linha) {
            notas.insert(
                static_cast<std::uint32_t>(inteiroDe(m.valor(m.index(linha, 0, i), "NR_NOTA"))));
        }
        return notas;
    }
};

TEST_F(GradeAgrupada, EachValueIsAGroupWithItsCountTotalAndRowsTheNullGroupFirst) {
    const struct {
        std::string campo;
        std::vector<std::pair<QString, std::vector<std::uint32_t>>> grupos;
    } casos[] = {
        {"FG_ENT", {{"Conferido", {504}}, {"Pendente", {502, 505}}, {"Recebida", {501, 503}}}},
        {"NR_PLACA", {{"<vazio>", {502, 505}}, {"ABC1234", {501, 503}}, {"XYZ9876", {504}}}},
        {"NR_CNPJE", {{teste::kFornecedorTeste, {501, 502, 505}}, {kOutroFornecedor, {503, 504}}}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.campo);
        Grade& g = entradas();
        const int coluna = g.definicao().indice(caso.campo);
        g.agrupa(coluna);
        ASSERT_EQ(g.colunaAgrupada(), coluna);
        ModeloGrupos& m = g.grupos();
        ASSERT_EQ(&m, g.visao().model());
        ASSERT_EQ(m.grupos(), static_cast<int>(caso.grupos.size()));
        const QString titulo =
            QString::fromStdString(g.definicao().colunas[static_cast<std::size_t>(coluna)].titulo);
        for (int i = 0; i < m.grupos(); ++i) {
            const auto& [valor, notas] = caso.grupos[static_cast<std::size_t>(i)];
            EXPECT_EQ(m.data(m.index(i, 0)).toString(), textoEsperado(titulo, valor, notas));
            EXPECT_TRUE(g.visao().isFirstColumnSpanned(i, {}));
            EXPECT_EQ(notasDoGrupo(g, i), std::set<std::uint32_t>(notas.begin(), notas.end()));
            // Its rows show their cells as the flat grid does.
            const QModelIndex linha = m.index(0, coluna, m.index(i, 0));
            EXPECT_EQ(m.data(linha).toString(),
                      valor == QLatin1String("<vazio>") ? QString() : valor);
        }
        g.desagrupa();
        EXPECT_EQ(g.visao().model(), &g.modelo());
    }
}

TEST_F(GradeAgrupada, TheRibbonFiltersAndTheFilterRowNarrowTheGroups) {
    Grade& g = entradas();
    g.agrupa(g.definicao().indice("FG_ENT"));
    ASSERT_EQ(g.grupos().grupos(), 3);

    janela().edtEmit->setEditText(QString::fromLatin1(kOutroFornecedor));
    janela().comando(QStringLiteral("btnPesqN"))->trigger();
    ASSERT_EQ(g.grupos().grupos(), 2);
    EXPECT_EQ(g.grupos().data(g.grupos().index(0, 0)).toString(),
              textoEsperado(QStringLiteral("Status Entrada"), QStringLiteral("Conferido"), {504}));
    EXPECT_EQ(notasDoGrupo(g, 1), (std::set<std::uint32_t>{503}));
    janela().edtEmit->setEditText(QString());
    janela().comando(QStringLiteral("btnPesqN"))->trigger();

    g.mostraFiltro(true);
    auto* placa = qobject_cast<QLineEdit*>(g.editorFiltro(g.definicao().indice("NR_PLACA")));
    ASSERT_NE(placa, nullptr);
    placa->setText(QStringLiteral("abc"));
    g.repete();
    ASSERT_EQ(g.grupos().grupos(), 1);
    EXPECT_EQ(
        g.grupos().data(g.grupos().index(0, 0)).toString(),
        textoEsperado(QStringLiteral("Status Entrada"), QStringLiteral("Recebida"), {501, 503}));
    EXPECT_EQ(notasDoGrupo(g, 0), (std::set<std::uint32_t>{501, 503}));
    placa->clear();
    g.repete();
    g.mostraFiltro(false);
    EXPECT_EQ(g.grupos().grupos(), 3);
}

// A command acts on the rows selected under a group as on the flat grid's;
// a group's own row stands for no document.
TEST_F(GradeAgrupada, CommandsActOnTheRowsSelectedUnderAGroup) {
    Grade& g = entradas();
    g.agrupa(g.definicao().indice("FG_ENT"));
    ModeloGrupos& m = g.grupos();
    ASSERT_EQ(m.grupos(), 3);
    const QModelIndex pendentes = m.index(1, 0);  // "Pendente": 502 and 505
    ASSERT_EQ(notasDoGrupo(g, 1), (std::set<std::uint32_t>{502, 505}));

    amb->caixas.clear();
    g.visao().setCurrentIndex(pendentes);
    janela().comando(QStringLiteral("btnSituacaoC"))->trigger();
    ASSERT_EQ(amb->caixas.size(), 1U);
    EXPECT_EQ(amb->caixas[0].texto, QStringLiteral("Nenhum registro selecionado."));

    ASSERT_EQ(m.rowCount(pendentes), 2);
    g.visao().selectionModel()->clear();
    for (int linha : {0, 1}) {
        g.visao().selectionModel()->setCurrentIndex(
            m.index(linha, 0, pendentes), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    amb->caixas.clear();
    janela().comando(QStringLiteral("btnSituacaoC"))->trigger();
    EXPECT_TRUE(amb->caixas.empty()) << amb->caixas.front().texto.toStdString();
    EXPECT_EQ(amb->conexao().inteiro(
                  "SELECT count(*) FROM snfetne WHERE fg_ent = 'C' AND nr_nota IN (502, 505)"),
              2);
    EXPECT_EQ(amb->conexao().inteiro("SELECT count(*) FROM snfetne WHERE fg_ent = 'C'"), 3);

    // The focused row under a group is the one the protocol view shows.
    ASSERT_EQ(m.grupos(), 2);
    EXPECT_EQ(notasDoGrupo(g, 0), (std::set<std::uint32_t>{502, 504, 505}));
    g.visao().selectionModel()->clear();
    g.visao().setCurrentIndex(m.index(0, 0, m.index(0, 0)));
    amb->caixas.clear();
    int janelas = 0;
    amb->aoDialogo = [&](QDialog&) {
        ++janelas;
        return static_cast<int>(QDialog::Rejected);
    };
    janela().comando(QStringLiteral("btnVisualizaNFeProtocolo"))->trigger();
    amb->aoDialogo = nullptr;
    EXPECT_EQ(janelas + static_cast<int>(amb->caixas.size()), 1);
    for (const auto& caixa : amb->caixas) {
        EXPECT_NE(caixa.texto, QStringLiteral("Nenhum registro selecionado."));
    }
    amb->conexao().executa("UPDATE snfetne SET fg_ent = 'P' WHERE nr_nota IN (502, 505)");
}

// The log grid has no money column: its groups count only. A long group
// reads its rows a page at a time, each page after the last key read.
TEST_F(GradeAgrupada, ALongGroupIsReadAPageAtATime) {
    const DataHora dia{2018, 3, 4, 0, 0, 0};
    teste::gravaRegistrosLog(amb->conexao(), dia, 453, 3);
    janela().faixa().selecionaAba(QStringLiteral("Registros"));
    PaginaRegistros& log = *janela().paginaRegistros();
    log.dtInicial().setDate(QDate(2018, 3, 4));
    log.dtFinal().setDate(QDate(2018, 3, 4));
    log.btnPesquisar().trigger();
    Grade& g = log.grade();
    const auto assenta = [] {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    };
    // Laid out on the screen, the grid spans every row and still holds its
    // first page only.
    assenta();
    EXPECT_EQ(g.modelo().rowCount(), 453);
    EXPECT_EQ(g.modelo().linhasLidas(), PaginasConsulta::kTamanhoPagina);
    g.agrupa(g.definicao().indice("TP_LOG"));
    ModeloGrupos& m = g.grupos();
    ASSERT_EQ(m.grupos(), 2);
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), QStringLiteral("Tipo: A (450 registro(s))"));
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), QStringLiteral("Tipo: E (3 registro(s))"));

    const QModelIndex longo = m.index(0, 0);
    g.visao().expand(longo);
    assenta();
    EXPECT_EQ(m.rowCount(longo), PaginasConsulta::kTamanhoPagina);
    EXPECT_EQ(m.rowCount(m.index(1, 0)), 0);
    EXPECT_FALSE(m.canFetchMore(longo)) << "the tree reads only the first page by itself";
    // The last row read coming into view reads the next page.
    g.visao().scrollTo(m.index(m.rowCount(longo) - 1, 0, longo));
    assenta();
    EXPECT_EQ(m.rowCount(longo), 2 * PaginasConsulta::kTamanhoPagina);
    while (m.temMais(longo)) m.leMais(longo);
    ASSERT_EQ(m.rowCount(longo), 450);
    std::set<std::int64_t> numeros;
    for (int linha = 0; linha < m.rowCount(longo); ++linha) {
        numeros.insert(inteiroDe(m.valor(m.index(linha, 0, longo), "NR_NOTA")));
    }
    EXPECT_EQ(numeros.size(), 450U);
    EXPECT_EQ(*numeros.begin(), 3);
    g.desagrupa();
    excluiLog(amb->conexao(), dia, dia);
}

TEST_F(GradeAgrupada, TheBoxFollowsTheRibbonTheHeaderMenuAndADrop) {
    Grade& g = entradas();
    QAction* agrupar = janela().comando(QStringLiteral("btnToolsAgrupar"));
    ASSERT_TRUE(agrupar->isEnabled());
    EXPECT_FALSE(agrupar->isChecked());
    agrupar->trigger();
    EXPECT_TRUE(g.caixaAgrupamentoVisivel());
    // Another page's grid has its own box.
    janela().faixa().selecionaAba(QStringLiteral("Entidades"));
    QApplication::processEvents();
    EXPECT_FALSE(agrupar->isChecked());
    Grade& g2 = entradas();
    ASSERT_EQ(&g2, &g);
    EXPECT_TRUE(agrupar->isChecked());

    // A caption dropped into the box groups by its column; one of another
    // grid, or a column that cannot be grouped, does nothing.
    const auto solta = [&](const std::string& grade, const std::string& campo) {
        QMimeData* dados = CaixaAgrupamento::dadosArraste(grade, g.definicao().indice(campo));
        QDragEnterEvent entra(QPoint(4, 4), Qt::MoveAction, dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&g.caixaAgrupamento(), &entra);
        QDropEvent evento(QPointF(4, 4), Qt::MoveAction, dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&g.caixaAgrupamento(), &evento);
        delete dados;
    };
    solta("sfnetns", "FG_EXP");
    solta("sfnetne", "NR_DIASCONF");
    EXPECT_FALSE(g.agrupada());
    solta("sfnetne", "FG_ENT");
    EXPECT_EQ(g.campoAgrupado(), "FG_ENT");
    EXPECT_TRUE(
        g.caixaAgrupamento().botaoColuna().text().startsWith(QStringLiteral("Status Entrada")));

    // Grouped, the commands that act on rows have none to act on.
    amb->caixas.clear();
    janela().comando(QStringLiteral("btnSituacaoC"))->trigger();
    ASSERT_EQ(amb->caixas.size(), 1U);
    EXPECT_EQ(amb->caixas[0].texto, QStringLiteral("Nenhum registro selecionado."));

    // Taken out of the box, the grid is flat again.
    g.caixaAgrupamento().botaoColuna().click();
    EXPECT_FALSE(g.agrupada());
    EXPECT_EQ(g.visao().model(), &g.modelo());
    EXPECT_EQ(g.modelo().rowCount(), 5);

    // The header's menu groups with the box hidden: the box and the ribbon
    // button come up with it.
    agrupar->trigger();
    EXPECT_FALSE(g.caixaAgrupamentoVisivel());
    const auto acao = [&](const std::string& campo, const char* nome) {
        auto menu = g.menuCabecalho(g.definicao().indice(campo));
        QAction* a = menu->findChild<QAction*>(QLatin1String(nome));
        EXPECT_NE(a, nullptr) << nome;
        const bool disponivel = a != nullptr && a->isEnabled();
        if (disponivel) a->trigger();
        return disponivel;
    };
    EXPECT_FALSE(acao("NR_DIASCONF", "mnuAgruparColuna"));
    EXPECT_FALSE(acao("FG_ENT", "mnuRemoverAgrupamento"));
    EXPECT_TRUE(acao("NR_PLACA", "mnuAgruparColuna"));
    EXPECT_EQ(g.campoAgrupado(), "NR_PLACA");
    EXPECT_TRUE(g.caixaAgrupamentoVisivel());
    EXPECT_TRUE(agrupar->isChecked());
    EXPECT_TRUE(acao("NR_PLACA", "mnuRemoverAgrupamento"));
    EXPECT_FALSE(g.agrupada());
}

}  // namespace
}  // namespace fiscora
