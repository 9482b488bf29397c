// The delete key on the document grids: refused for an entry note the ERP
// already took, kept when the user says no, and otherwise the row goes with
// its file and items and leaves its log row.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "janela_teste.h"
#include "ui/faixa/faixa.h"
#include "ui/grade/grade.h"

namespace fiscora {
namespace {

using teste::InstalacaoJanela;

// The installation and its archived documents are built once for the whole suite and shared by its
// tests. Each test therefore works on its own note, or undoes what it changed.
class ExclusaoNotas : public ::testing::Test {
protected:
    // The pointer is static because SetUpTestSuite and TearDownTestSuite are static and must reach
    // the same installation.
    static inline InstalacaoJanela* amb = nullptr;

    static void SetUpTestSuite() {
        amb = new InstalacaoJanela;
        amb->abre();
        // Note 301 is referenced by the CT-e below through its key, so the CT-e's links to NF-e
        // keys have a row to hold.
        const auto n301 = amb->nfe(301, true);
        gerador::OpcoesCTe cte;
        cte.chavesNFe = {n301.chave};
        cte.cnpjDestinatario = teste::kEmpresaPropria;
        cte.emissao = hoje();
        // Notes 301 to 303 are generated with true and appear in snfetne. Note 401 is generated
        // with false and is found later in snfetns.
        amb->arquiva({{"a301.xml", n301.xml},
                      {"a302.xml", amb->nfe(302, true).xml},
                      {"a303.xml", amb->nfe(303, true).xml},
                      {"a401.xml", amb->nfe(401, false).xml},
                      {"b_cte.xml", amb->gerador.geraCTe(cte).xml}});
    }

    static void TearDownTestSuite() {
        delete amb;
        amb = nullptr;
    }

    // Each test starts with no recorded boxes and with "Yes" as the answer to every question,
    // unless it changes that answer.
    void SetUp() override {
        amb->caixas.clear();
        amb->resposta = QMessageBox::Yes;
    }

    JanelaPrincipal& janela() { return *amb->janela; }
    Conexao& conexao() { return amb->conexao(); }

    // A documento of 0 or more picks the NF-e type selector's index (0 for snfetne, 1 for snfetns
    // in these cases), and -1 leaves it alone. Events are processed after switching tabs so the
    // page is active before its search command is triggered.
    Grade& mostra(const QString& aba, int documento, const std::string& grade) {
        if (documento >= 0) janela().rdGrpTipoNfe->setCurrentIndex(documento);
        janela().faixa().selecionaAba(aba);
        QApplication::processEvents();
        janela()
            .comando(aba == "CT-e" ? QStringLiteral("btnPesquisarCTe") : QStringLiteral("btnPesqN"))
            ->trigger();
        return *janela().grade(grade);
    }

    // Focuses the row whose `campo` reads `valor` and presses Delete on the grid.
    void exclui(Grade& g, const std::string& campo, const QString& valor) {
        for (int linha = 0; linha < g.modelo().rowCount(); ++linha) {
            if (g.modelo().texto(linha, g.definicao().indice(campo)) == valor) {
                g.visao().setCurrentIndex(g.modelo().index(linha, 0));
                QTest::keyClick(&g.visao(), Qt::Key_Delete);
                return;
            }
        }
        // Fails the test, without stopping it, when no row of the grid shows the value.
        ADD_FAILURE() << "sem a linha " << valor.toStdString();
    }

    std::int64_t conta(const std::string& sql) { return conexao().inteiro(sql); }
};

TEST_F(ExclusaoNotas, AnEntryNoteTheErpTookIsNeverDeleted) {
    // Setting fg_proc to 'S' marks the note as already taken. It is set back to 'N' at the end,
    // because later tests share the database.
    conexao().executa("UPDATE snfetne SET fg_proc = 'S' WHERE nr_nota = 301");
    Grade& g = mostra("NF-e", 0, "sfnetne");
    const int antes = g.modelo().rowCount();
    exclui(g, "NR_NOTA", "301");
    ASSERT_EQ(amb->caixas.size(), 1U);
    EXPECT_EQ(
        amb->caixas[0].texto,
        QString::fromUtf8("Esta nota já foi processada pelo Quilvar, não é possível exclui-la."));
    EXPECT_EQ(g.modelo().rowCount(), antes);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetne WHERE nr_nota = 301"), 1);
    conexao().executa("UPDATE snfetne SET fg_proc = 'N' WHERE nr_nota = 301");
}

TEST_F(ExclusaoNotas, ARowStaysWhenTheUserSaysNo) {
    Grade& g = mostra("NF-e", 0, "sfnetne");
    amb->resposta = QMessageBox::No;
    exclui(g, "NR_NOTA", "303");
    ASSERT_EQ(amb->caixas.size(), 1U);
    // Saying no still shows the confirmation, but no header row is deleted and no 'E' log row is
    // written.
    EXPECT_EQ(amb->caixas[0].titulo, QString::fromUtf8("Confirmação"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetne WHERE nr_nota = 303"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetl WHERE tp_log = 'E'"), 0);
}

TEST_F(ExclusaoNotas, AConfirmedRowGoesWithItsFileAndItemsAndIsLogged) {
    // The CT-e's key is read from the database, because its grid row is found by NR_CHAVE rather
    // than by a note number.
    const std::string chaveCTe =
        bytesDe(conexao().consulta("SELECT nr_chave FROM snfetct").linhas.at(0).at(0));
    const struct {
        QString aba;
        int documento;
        std::string grade;
        std::string campo;
        QString valor;
        // Each query must count 0 after the delete. For 302 it adds up the header and file rows in
        // one SELECT over rdb$database.
        std::string restantes;  // the header, file and item rows left of it
        const char* tipoNota;
        const char* mensagem;
    } casos[] = {
        {"NF-e", 0, "sfnetne", "NR_NOTA", "302",
         "SELECT (SELECT COUNT(*) FROM snfetne WHERE nr_nota = 302) + "
         "(SELECT COUNT(*) FROM snfetnef f JOIN snfetne n ON n.id_nota = f.id_nota "
         "WHERE n.nr_nota = 302) FROM rdb$database",
         "E", "Exclusão de nota pelo usuário"},
        {"NF-e", 1, "sfnetns", "NR_NOTA", "401", "SELECT COUNT(*) FROM snfetns WHERE nr_nota = 401",
         "S", "Exclusão de nota pelo usuário"},
        {"CT-e", -1, "sfnetct", "NR_CHAVE", QString::fromStdString(chaveCTe),
         "SELECT COUNT(*) FROM snfetct", "S", "Exclusão de CT-e pelo usuário"},
    };
    // Item totals are taken before the loop, so the final check can show that only note 302's
    // items were removed.
    const auto itensAntes = conta("SELECT COUNT(*) FROM snfetnei");
    const auto itens302 = conta(
        "SELECT COUNT(*) FROM snfetnei i JOIN snfetne n ON n.id_nota = i.id_nota "
        "WHERE n.nr_nota = 302");
    // Note 302 must have items, or the item check after the loop would prove nothing.
    ASSERT_GT(itens302, 0);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.grade);
        amb->caixas.clear();
        Grade& g = mostra(caso.aba, caso.documento, caso.grade);
        const int antes = g.modelo().rowCount();
        exclui(g, caso.campo, caso.valor);
        ASSERT_EQ(amb->caixas.size(), 1U);
        EXPECT_EQ(amb->caixas[0].texto, "Deseja excluir o registro selecionado?");
        EXPECT_EQ(g.modelo().rowCount(), antes - 1);
        EXPECT_EQ(conta(caso.restantes), 0);
        const Resultado log = conexao().consulta(
            "SELECT tp_nota, ds_log FROM snfetl WHERE tp_log = 'E' AND nr_nota = :n",
            {{"n", std::int64_t{caso.campo == "NR_NOTA" ? caso.valor.toLongLong() : 1}}});
        if (caso.campo == "NR_NOTA") {
            ASSERT_EQ(log.linhas.size(), 1U);
            EXPECT_EQ(bytesDe(log.linhas[0][0]), caso.tipoNota);
            EXPECT_EQ(bytesDe(log.linhas[0][1]), caso.mensagem);
        }
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetnei"), itensAntes - itens302);
    // Deleting the CT-e also removes its NF-e key links.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM snfetctn"), 0);
    EXPECT_EQ(conexao().inteiro("SELECT COUNT(*) FROM snfetl WHERE tp_log = 'E' AND ds_log = :m",
                                {{"m", std::string("Exclusão de CT-e pelo usuário")}}),
              1);
    // Sets the selector back to index 0, because the shared window keeps this state for later
    // tests.
    janela().rdGrpTipoNfe->setCurrentIndex(0);
}

}  // namespace
}  // namespace fiscora
