// The cancelled-notes log: shown at the first activation only when the
// re-check is on and the table holds rows; "Limpar log" empties it.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>

#include "janela_teste.h"
#include "ui/dialogos/janela_notas_canceladas.h"

namespace fiscora {
namespace {

TEST(NotasCanceladas, TheLogOpensAtFirstActivationAndIsClearedOnRequest) {
    teste::InstalacaoJanela amb("DiasCanc=3");
    int vezes = 0;
    int linhasVistas = -1;
    int linhasDepois = -1;
    // The hook handles only the cancelled-notes dialog and rejects any other. While the log is
    // open it counts the opening, notes the rows seen, presses "Limpar log", notes the rows left,
    // then leaves through "Sair".
    amb.aoDialogo = [&](QDialog& d) {
        auto* log = qobject_cast<JanelaNotasCanceladas*>(&d);
        if (log == nullptr) return static_cast<int>(QDialog::Rejected);
        ++vezes;
        EXPECT_EQ(log->windowTitle(), "Fiscora - Notas canceladas");
        linhasVistas = log->tabela().rowCount();
        log->btnLimpar().click();
        linhasDepois = log->tabela().rowCount();
        log->btnSair().click();
        return log->result();
    };
    // An empty table: nothing to show.
    amb.abre();
    // The re-check is on, but the table was empty at activation, so the log stayed closed.
    EXPECT_EQ(vezes, 0);
    // Two cancelled rows with status 101 are written into the open installation, so a later
    // activation has something to show.
    for (const char* chave : {"35250122333444000155550010000001011000000018",
                              "35250122333444000155550010000001021000000023"}) {
        amb.conexao().executa(
            "INSERT INTO snfetnc (nr_chave, st_nfe, dt_canc) VALUES (:c, 101, :d)",
            {{"c", std::string(chave)}, {"d", DataHora{2025, 1, 2, 0, 0, 0}}});
    }
    // Closing and reopening gives a fresh first activation, the only moment the log is considered.
    amb.fecha();

    // Off with DiasCanc 0, whatever the table holds.
    amb.defineIni("DiasCanc=0");
    // With DiasCanc=0 the two rows are ignored and stay in the table for the next opening.
    amb.abre();
    EXPECT_EQ(vezes, 0);
    amb.fecha();

    amb.defineIni("DiasCanc=3");
    amb.abre();
    // With the re-check back on, the log opens once and sees both rows. The clear empties the grid
    // to 0 and deletes them from the store, as the count shows.
    EXPECT_EQ(vezes, 1);
    EXPECT_EQ(linhasVistas, 2);
    EXPECT_EQ(linhasDepois, 0);
    EXPECT_EQ(amb.conexao().inteiro("SELECT COUNT(*) FROM snfetnc"), 0);
    amb.fecha();
}

TEST(NotasCanceladas, TheWindowListsTheRowsWithTheirStatusAndDate) {
    teste::InstalacaoJanela amb;
    amb.abre();
    amb.conexao().executa("INSERT INTO snfetnc (nr_chave, st_nfe, dt_canc) VALUES (:c, 101, :d)",
                          {{"c", std::string("35250122333444000155550010000001011000000018")},
                           {"d", DataHora{2025, 3, 4, 0, 0, 0}}});
    // The window reads its rows when it is built, so it shows the row inserted just before. Status
    // 101 appears as "Cancelada" and the date as day/month/year: 2025-03-04 becomes "04/03/2025".
    JanelaNotasCanceladas janela(amb.conexao(), amb.prompt);
    ASSERT_EQ(janela.tabela().rowCount(), 1);
    EXPECT_EQ(janela.tabela().item(0, 0)->text(), "35250122333444000155550010000001011000000018");
    EXPECT_EQ(janela.tabela().item(0, 1)->text(), "Cancelada");
    EXPECT_EQ(janela.tabela().item(0, 2)->text(), "04/03/2025");
    amb.fecha();
}

// A failure of the store is told with its reason; the window keeps what it
// could show.
TEST(NotasCanceladas, AFailureOfTheStoreIsToldWithItsReason) {
    // Each case holds the SQL that breaks the store once the window is built, the action that
    // meets the failure, the box's expected header and reason, and the rows the grid keeps.
    struct Caso {
        const char* descricao;
        std::vector<std::string> preparo;
        void (*acao)(JanelaNotasCanceladas&);
        const char* cabecalho;
        const char* motivo;
        int linhasDepois;
    };
    // A delete trigger raising an exception refuses the clear, leaving the one row shown. A
    // dropped table makes the reload fail and leaves no rows.
    const Caso casos[] = {
        {"clearing refused by the store",
         {"CREATE EXCEPTION log_travado 'log travado'",
          "CREATE TRIGGER trava_log FOR snfetnc BEFORE DELETE AS BEGIN EXCEPTION log_travado; END"},
         [](JanelaNotasCanceladas& j) { j.btnLimpar().click(); },
         "Erro ao limpar o log de notas canceladas !\n",
         "log travado",
         1},
        {"reading a table that is gone",
         {"DROP TABLE snfetnc"},
         [](JanelaNotasCanceladas& j) { j.recarrega(); },
         "Erro na leitura das notas canceladas !\n",
         "SNFETNC",
         0},
    };
    for (const Caso& c : casos) {
        // A fresh installation per case, since the second case drops the table.
        teste::InstalacaoJanela amb;
        amb.abre();
        amb.conexao().executa(
            "INSERT INTO snfetnc (nr_chave, st_nfe, dt_canc) VALUES (:c, 101, :d)",
            {{"c", std::string("35250122333444000155550010000001011000000018")},
             {"d", DataHora{2025, 3, 4, 0, 0, 0}}});
        // Built before the breaking SQL, so the window first loads its one row and only the action
        // meets the failure.
        JanelaNotasCanceladas janela(amb.conexao(), amb.prompt);
        for (const std::string& sql : c.preparo) amb.conexao().executa(sql);
        c.acao(janela);
        ASSERT_EQ(amb.caixas.size(), 1U) << c.descricao;
        EXPECT_EQ(amb.caixas[0].titulo, "Erro") << c.descricao;
        const QString& texto = amb.caixas[0].texto;
        // The header must open the text exactly; the reason only needs to appear somewhere in it,
        // in any case.
        EXPECT_TRUE(texto.startsWith(QString::fromUtf8(c.cabecalho)))
            << c.descricao << ": " << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.motivo), Qt::CaseInsensitive))
            << c.descricao << ": " << texto.toStdString();
        EXPECT_EQ(janela.tabela().rowCount(), c.linhasDepois) << c.descricao;
        amb.fecha();
    }
}

}  // namespace
}  // namespace fiscora
