// The cancelled-notes log: shown at the first activation only when the
// re-check is on and the table holds rows; "Limpar log" empties it.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>

#include "janela_teste.h"
#include "ui/kvoDEdA_lc.h"

namespace fiscora {
namespace {

TEST(NotasCanceladas, TheLogOpensAtFirstActivationAndIsClearedOnRequest) {
    teste::InstalacaoJanela amb("DiasCanc=3");
    int vezes = 0;
    int linhasVistas = -1;
    int linhasDepois = -1;
    amb.aoDialogo = [&](QDialog& d) {
        auto* log = qobject_cast<TfrmDEdA_lc*>(&d);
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
    EXPECT_EQ(vezes, 0);
    for (const char* chave : {"35250122333444000155550010000001011000000018",
                              "35250122333444000155550010000001021000000023"}) {
        amb.conexao().executa(
            "INSERT INTO snfetnc (nr_chave, st_nfe, dt_canc) VALUES (:c, 101, :d)",
            {{"c", std::string(chave)}, {"d", DataHora{2025, 1, 2, 0, 0, 0}}});
    }
    amb.fecha();

    // Off with DiasCanc 0, whatever the table holds.
    amb.defineIni("DiasCanc=0");
    amb.abre();
    EXPECT_EQ(vezes, 0);
    amb.fecha();

    amb.defineIni("DiasCanc=3");
    amb.abre();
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
    TfrmDEdA_lc janela(amb.conexao());
    ASSERT_EQ(janela.tabela().rowCount(), 1);
    EXPECT_EQ(janela.tabela().item(0, 0)->text(), "35250122333444000155550010000001011000000018");
    EXPECT_EQ(janela.tabela().item(0, 1)->text(), "Cancelada");
    EXPECT_EQ(janela.tabela().item(0, 2)->text(), "04/03/2025");
    amb.fecha();
}

}  // namespace
}  // namespace fiscora
