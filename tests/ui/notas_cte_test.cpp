// The CT-e grid's second level against a real installation: each CT-e row
// expands into the notes it carries, read when it is expanded, with the note
// number taken from the key; a CT-e without notes expands to nothing; the
// grid's menu expands and collapses every row; "Nr. Notas" still lists the
// numbers.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include "janela_teste.h"
#include "ui/faixa/faixa.h"
#include "ui/grade/grade.h"

namespace fiscora {
namespace {

constexpr const char* kChaveCurta = "3512345";

class NotasCTe : public ::testing::Test {
protected:
    static inline teste::InstalacaoJanela* amb = nullptr;
    static inline std::string chave601, chave602, chaveForaDoArquivo;

    // CT-e 701 carries notes 601, 602 and one not on file; 702 carries
    // none; 703 one whose key was written too short to hold a number.
    static void SetUpTestSuite() {
        amb = new teste::InstalacaoJanela;
        amb->abre();
        const auto n601 = amb->nfe(601, true);
        const auto n602 = amb->nfe(602, true);
        chave601 = n601.chave;
        chave602 = n602.chave;
        chaveForaDoArquivo = amb->nfe(999, true).chave;
        const auto cte = [](std::uint32_t numero, std::vector<std::string> chaves) {
            gerador::OpcoesCTe c;
            c.numero = numero;
            c.chavesNFe = std::move(chaves);
            c.cnpjDestinatario = teste::kEmpresaPropria;
            c.emissao = hoje();
            return amb->gerador.geraCTe(c).xml;
        };
        // The notes first: a CT-e finds on file only the notes filed before it.
        amb->arquiva({{"nfe601.xml", n601.xml}, {"nfe602.xml", n602.xml}});
        amb->arquiva({{"cte701.xml", cte(701, {chave601, chave602, chaveForaDoArquivo})},
                      {"cte702.xml", cte(702, {chave601})},
                      {"cte703.xml", cte(703, {chave602})}});
        amb->conexao().executa(
            "DELETE FROM snfetctn WHERE id_ct = (SELECT id_ct FROM snfetct WHERE nr_ct = 702)");
        amb->conexao().executa(
            "UPDATE snfetctn SET nr_chave = :nr_chave "
            "WHERE id_ct = (SELECT id_ct FROM snfetct WHERE nr_ct = 703)",
            {{"nr_chave", std::string(kChaveCurta)}});
    }

    static void TearDownTestSuite() {
        delete amb;
        amb = nullptr;
    }

    // The CT-e grid, searched afresh: nothing read under its rows yet.
    Grade& ctes() {
        amb->janela->faixa().selecionaAba(QStringLiteral("CT-e"));
        QApplication::processEvents();
        amb->janela->comando(QStringLiteral("btnPesquisarCTe"))->trigger();
        QApplication::processEvents();
        return *amb->janela->grade("sfnetct");
    }

    static QModelIndex linhaDoCTe(Grade& g, std::uint32_t numero) {
        for (int linha = 0; linha < g.modelo().rowCount(); ++linha) {
            if (g.modelo().texto(linha, g.definicao().indice("NR_CT")) == QString::number(numero)) {
                return g.modelo().index(linha, 0);
            }
        }
        ADD_FAILURE() << "sem o CT-e " << numero;
        return {};
    }

    // The texts of the rows under a CT-e row, captions first, a row's cells
    // joined by "|".
    static std::vector<std::string> linhasSob(Grade& g, const QModelIndex& cte) {
        std::vector<std::string> linhas;
        for (int linha = 0; linha < g.modelo().rowCount(cte); ++linha) {
            QStringList textos;
            for (int coluna = 0; coluna < 5; ++coluna) {
                textos << g.modelo().index(linha, coluna, cte).data().toString();
            }
            linhas.push_back(textos.join(QLatin1Char('|')).toStdString());
        }
        return linhas;
    }

    static QString idNota(std::uint32_t numero) {
        return QString::number(
            amb->conexao().inteiro("SELECT id_nota FROM snfetne WHERE nr_nota = :nr_nota",
                                   {{"nr_nota", std::int64_t{numero}}}));
    }
};

TEST_F(NotasCTe, EachCTeExpandsIntoTheNotesItCarries) {
    const QStringList titulos = {"Seq.", "ID NFe", "Tipo", "Chave NFe", "Nr. Nota"};
    const struct {
        std::uint32_t numero;
        std::vector<QStringList> notas;
        QString nrNotas;  // the column "Nr. Notas"
    } casos[] = {
        {701,
         {{"1", idNota(601), "E", QString::fromStdString(chave601), "000000601"},
          {"2", idNota(602), "E", QString::fromStdString(chave602), "000000602"},
          {"3", "", "", QString::fromStdString(chaveForaDoArquivo), "000000999"}},
         "000000999 / 000000602 / 000000601"},
        {702, {}, ""},
        {703, {{"1", idNota(602), "E", kChaveCurta, ""}}, ""},
    };
    Grade& g = ctes();
    ASSERT_EQ(g.modelo().rowCount(), 3);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.numero);
        const QModelIndex cte = linhaDoCTe(g, caso.numero);
        ASSERT_TRUE(cte.isValid());
        EXPECT_EQ(g.modelo().texto(cte.row(), g.definicao().indice("NOTAS")), caso.nrNotas);
        EXPECT_TRUE(g.modelo().hasChildren(cte));
        EXPECT_EQ(g.modelo().rowCount(cte), 0) << "read before the row was expanded";
        g.visao().expand(cte);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !g.modelo().canFetchMore(cte); }));
        std::vector<std::string> esperado;
        if (!caso.notas.empty()) esperado.push_back(titulos.join(QLatin1Char('|')).toStdString());
        for (const QStringList& nota : caso.notas) {
            esperado.push_back(nota.join(QLatin1Char('|')).toStdString());
        }
        EXPECT_EQ(linhasSob(g, cte), esperado);
        // Nothing under it: no longer a row to expand.
        EXPECT_EQ(g.modelo().hasChildren(cte), !caso.notas.empty());
    }
    // A row of notes stands for its CT-e where commands look for rows.
    const QModelIndex nota = g.modelo().index(1, 0, linhaDoCTe(g, 701));
    g.visao().setCurrentIndex(nota);
    EXPECT_EQ(g.linhaFocada(), linhaDoCTe(g, 701).row());
}

TEST_F(NotasCTe, TheGridsMenuExpandsAndCollapsesEveryRow) {
    Grade& g = ctes();
    QStringList itens;
    for (QAction* a : g.visao().actions()) itens << a->text();
    EXPECT_EQ(itens, QStringList({"Expandir todos", "Recolher todos", "", "DACTe"}));
    EXPECT_EQ(g.visao().contextMenuPolicy(), Qt::ActionsContextMenu);
    // The exit grid's menu holds the printout only.
    QStringList saidas;
    for (QAction* a : amb->janela->grade("sfnetns")->visao().actions()) saidas << a->text();
    EXPECT_EQ(saidas, QStringList({"DANFe"}));

    g.visao().actions().at(0)->trigger();
    QApplication::processEvents();
    for (const auto& [numero, notas] : {std::pair{701U, 3}, {702U, 0}, {703U, 1}}) {
        SCOPED_TRACE(numero);
        const QModelIndex cte = linhaDoCTe(g, numero);
        EXPECT_EQ(g.modelo().rowCount(cte), notas == 0 ? 0 : notas + 1);
        if (notas > 0) {
            EXPECT_TRUE(g.visao().isExpanded(cte));
        }
    }
    g.visao().actions().at(1)->trigger();
    QApplication::processEvents();
    for (const std::uint32_t numero : {701U, 702U, 703U}) {
        EXPECT_FALSE(g.visao().isExpanded(linhaDoCTe(g, numero))) << numero;
    }
}

// The notes column read in vain is told once, with the store's reason; the
// CT-e rows stay.
TEST(NotasCTeIlegiveis, AreToldOnceAndTheCTeRowsStay) {
    teste::InstalacaoJanela amb;
    amb.abre();
    const auto nota = amb.nfe(601, true);
    gerador::OpcoesCTe c;
    c.numero = 701;
    c.chavesNFe = {nota.chave};
    c.cnpjDestinatario = teste::kEmpresaPropria;
    c.emissao = hoje();
    amb.arquiva({{"nfe601.xml", nota.xml}});
    amb.arquiva({{"cte701.xml", amb.gerador.geraCTe(c).xml}});
    amb.conexao().executa("DROP TABLE snfetctn");
    amb.janela->faixa().selecionaAba(QStringLiteral("CT-e"));
    QApplication::processEvents();
    // One search, one box.
    amb.caixas.clear();
    amb.janela->comando(QStringLiteral("btnPesquisarCTe"))->trigger();
    QApplication::processEvents();
    Grade& g = *amb.janela->grade("sfnetct");
    EXPECT_EQ(g.modelo().rowCount(), 1);
    ASSERT_EQ(amb.caixas.size(), 1U);
    EXPECT_EQ(amb.caixas[0].titulo, "Erro");
    EXPECT_TRUE(amb.caixas[0].texto.contains(QStringLiteral("SNFETCTN"), Qt::CaseInsensitive))
        << amb.caixas[0].texto.toStdString();
    amb.fecha();
}

}  // namespace
}  // namespace fiscora
