// The "Manifesto (MD-e)" page of the main window: the distribution's rows of
// the chosen company in the grid with their texts and colours, its filters,
// the commands that need a selection, and "Parar processamento", which only
// the manifest task shows.

#include "ui/paginas/pagina_manifesto.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableWidget>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/trava_manifesto.h"
#include "consulta/definicoes_grade.h"
#include "janela_teste.h"
#include "ui/faixa/faixa.h"
#include "ui/grade/grade.h"
#include "ui/janelas_sefaz/janela_historico_eventos.h"
#include "ui/paginas/pagina_registros.h"

namespace fiscora {
namespace {

constexpr const char* kOutraEmpresa = "12ABC34501DE35";

// Rows issued today: 1 authorised, not manifested; 2 cancelled; 3 of another
// company; 4 with the distribution's "not verified" status 0.
class PaginaManifestoTeste : public ::testing::Test {
protected:
    // The last argument is the configuration text; its two colour options are what the first test
    // expects as the backgrounds of the cancelled row and of the row with situation 0.
    PaginaManifestoTeste() : amb("", true, "", "[Opcoes]\nCORNFENV=clYellow\nCORNFECN=clRed\n") {}

    void SetUp() override {
        amb.abre();
        Conexao& c = amb.conexao();
        const DataHora hoje = dataHoraDe(QDate::currentDate());
        const struct {
            int id;
            const char* cnpj;
            int stNfe;
            int stManifesto;
        } linhas[] = {{1, teste::kEmpresaPropria, 1, 0},
                      {2, teste::kEmpresaPropria, 3, 0},
                      {3, kOutraEmpresa, 1, 4},
                      {4, teste::kEmpresaPropria, 0, 1}};
        // The note number is 100 + id, and the key is a fixed prefix followed by that number, so
        // the history test can expect the key ending in 101 for id 1.
        for (const auto& l : linhas) {
            c.executa(
                "INSERT INTO snfetnm (id_nota, nr_cnpjd, nr_nota, ds_serie, dt_emissao, st_nfe, "
                "st_manifesto, nr_chave, tp_operacao) VALUES (:id, :cnpj, :nr, '1', :dt, :st, "
                ":mani, :chave, 'E')",
                {{"id", std::int64_t{l.id}},
                 {"cnpj", std::string(l.cnpj)},
                 {"nr", std::int64_t{100 + l.id}},
                 {"dt", hoje},
                 {"st", std::int64_t{l.stNfe}},
                 {"mani", std::int64_t{l.stManifesto}},
                 {"chave", "3526031122233300018155001000000" + std::to_string(100 + l.id)}});
        }
        // The first test reads rows without searching, so entering the tab and running the pending
        // events must be enough to load the grid.
        amb.janela->faixa().selecionaAba(QStringLiteral("Manifesto (MD-e)"));
        QApplication::processEvents();
    }

    PaginaManifesto& pagina() { return *amb.janela->paginaManifesto(); }
    Grade& grade() { return pagina().grade(); }
    QString texto(int linha, const char* campo) {
        return grade().modelo().texto(linha, gradeManifesto().indice(campo));
    }
    // Returns the colour of the brush that the model gives in BackgroundRole for column 0 of the
    // row.
    QColor fundo(int linha) {
        return grade()
            .modelo()
            .data(grade().modelo().index(linha, 0), Qt::BackgroundRole)
            .value<QBrush>()
            .color();
    }

    teste::InstalacaoJanela amb;
};

TEST_F(PaginaManifestoTeste, TheOnlyCompanyIsChosenAndItsRowsShowTheirTextsAndColours) {
    QComboBox& destinos = pagina().edtDestinatario();
    ASSERT_EQ(destinos.count(), 2);
    EXPECT_EQ(destinos.itemText(0), QStringLiteral("<todos> | <todos>"));
    EXPECT_EQ(destinos.currentIndex(), 1);
    EXPECT_EQ(pagina().destinoAtual(), teste::kEmpresaPropria);

    ASSERT_EQ(grade().modelo().rowCount(), 3);
    EXPECT_EQ(texto(0, "ST_NFE"), QStringLiteral("Autorizada"));
    EXPECT_EQ(texto(0, "ST_MANIFESTO"), QStringLiteral("Sem manifestação"));
    EXPECT_EQ(texto(0, "TP_OPERACAO"), QStringLiteral("Entrada"));
    EXPECT_EQ(texto(1, "ST_NFE"), QStringLiteral("Cancelada"));
    EXPECT_EQ(texto(2, "ST_MANIFESTO"), QStringLiteral("Confirmação da operação"));
    // Row 1 is id 2 (cancelled) and row 2 is id 4 (situation 0); row 0, which is authorised, must
    // get neither colour.
    EXPECT_EQ(fundo(1), QColor(Qt::red));
    EXPECT_EQ(fundo(2), QColor(Qt::yellow));
    EXPECT_NE(fundo(0), QColor(Qt::red));
    EXPECT_NE(fundo(0), QColor(Qt::yellow));
    // One company chosen: the recipient's columns say nothing.
    EXPECT_TRUE(grade().visao().isColumnHidden(gradeManifesto().indice("NR_CNPJD")));
}

TEST_F(PaginaManifestoTeste, TheFiltersNarrowTheRowsAndRedefinirClearsThem) {
    pagina().edtDestinatario().setCurrentIndex(0);
    pagina().btnPesquisar().trigger();
    EXPECT_EQ(grade().modelo().rowCount(), 4);
    EXPECT_FALSE(grade().visao().isColumnHidden(gradeManifesto().indice("NR_CNPJD")));

    pagina().cbSituacaoNFe().setCurrentIndex(3);  // cancelled
    pagina().btnPesquisar().trigger();
    ASSERT_EQ(grade().modelo().rowCount(), 1);
    EXPECT_EQ(texto(0, "ID_NOTA"), QStringLiteral("2"));
    pagina().cbSituacaoNFe().setCurrentIndex(0);

    pagina().cbManifesto().setCurrentIndex(5);  // ciência
    pagina().btnPesquisar().trigger();
    ASSERT_EQ(grade().modelo().rowCount(), 1);
    EXPECT_EQ(texto(0, "ID_NOTA"), QStringLiteral("3"));
    pagina().cbManifesto().setCurrentIndex(0);

    // Numbers 102 and 103 belong to ids 2 and 3, and both can match now that every company is
    // listed.
    pagina().edtNumeroInicial().setText(QStringLiteral("102"));
    pagina().edtNumeroFinal().setText(QStringLiteral("103"));
    pagina().btnPesquisar().trigger();
    EXPECT_EQ(grade().modelo().rowCount(), 2);

    pagina().dtInicial().setDate(QDate::currentDate().addDays(1));
    pagina().btnRedefinir().trigger();
    EXPECT_EQ(pagina().dtInicial().date(), QDate::currentDate());
    EXPECT_TRUE(pagina().edtNumeroInicial().text().isEmpty());
    EXPECT_EQ(grade().modelo().rowCount(), 4);
}

TEST_F(PaginaManifestoTeste, EventsWithoutASelectedRowSayNothingIsSelected) {
    pagina().cbSituacaoNFe().setCurrentIndex(2);  // denied: no row
    pagina().btnPesquisar().trigger();
    ASSERT_EQ(grade().modelo().rowCount(), 0);
    amb.caixas.clear();
    // With an empty grid, the event command must report the missing selection in exactly one box
    // and do nothing else.
    pagina().btnManifesta(4).trigger();
    ASSERT_EQ(amb.caixas.size(), 1U);
    EXPECT_EQ(amb.caixas[0].texto, QStringLiteral("Nenhum registro selecionado."));
}

TEST_F(PaginaManifestoTeste, ConsultarEventosShowsTheFocusedNotesHistory) {
    // One event row for note 1; the history window lists it, showing type '4' as "Ciência da
    // operação" in its fifth column.
    amb.conexao().executa(
        "INSERT INTO snfetnme (id_nota, id_evento, nr_protocolo, tp_operacao, cd_status, "
        "ds_motivo) VALUES (1, 1, '135260000000001', '4', '135', 'Evento registrado')");
    pagina().btnPesquisar().trigger();
    ASSERT_EQ(grade().modelo().rowCount(), 3);
    grade().focaLinha(0);
    QString chave;
    QString manifesto;
    std::vector<QString> linha;
    // The window's fields are read inside the handler, while the dialog exists, and then it is
    // rejected so nothing else runs.
    amb.aoDialogo = [&](QDialog& d) {
        auto* janela = qobject_cast<JanelaHistoricoEventos*>(&d);
        if (janela == nullptr) return static_cast<int>(QDialog::Rejected);
        chave = janela->campo(QStringLiteral("Chave"))->text();
        manifesto = janela->campo(QStringLiteral("Situação Manifesto"))->text();
        for (int c = 0; c < janela->eventos().columnCount(); ++c) {
            linha.push_back(janela->eventos().item(0, c)->text());
        }
        return static_cast<int>(QDialog::Rejected);
    };
    pagina().btnConsultarEventos().trigger();
    EXPECT_EQ(chave, QStringLiteral("3526031122233300018155001000000101"));
    EXPECT_EQ(manifesto, QStringLiteral("Sem manifestação"));
    ASSERT_EQ(linha.size(), 7U);
    EXPECT_EQ(linha[1], QStringLiteral("135260000000001"));
    EXPECT_EQ(linha[4], QStringLiteral("Ciência da operação"));
    EXPECT_EQ(linha[6], QStringLiteral("Evento registrado"));
}

TEST_F(PaginaManifestoTeste, AQueryWhileAnotherProgramHoldsTheInstallationsLockSaysWhoHoldsIt) {
    // Another program of the installation (a cycle a timer started) holds
    // the lock until its standard input closes.
    const std::string arquivo = (amb.pasta / kArquivoTravaManifesto).string();
    // The shell opens the lock file on descriptor 9, takes a non-blocking flock on it, writes an
    // owner line with its own pid, and then blocks on read until pclose closes its input, which
    // ends the shell and frees the lock.
    const std::string comando = "exec 9>>'" + arquivo + "' && flock -n 9 && printf " +
                                "'FiscoraCons ciclo (processo %s)\\n' $$ > '" + arquivo +
                                "' && read x";
    FILE* outro = ::popen(comando.c_str(), "w");
    ASSERT_NE(outro, nullptr);
    // The shell starts on its own schedule, so this polls every 10 ms, for at most 3000 × 10 ms =
    // 30 s, until the lock file names an owner.
    for (int i = 0; i < 3000 && TravaManifesto::dono(amb.pasta.caminho()).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(TravaManifesto::dono(amb.pasta.caminho()).empty());

    // Runs while the other process still holds the lock; the lock is released only by the pclose
    // that follows.
    pagina().consultaSefaz();

    ::pclose(outro);
    ASSERT_EQ(amb.caixas.size(), 1U);
    EXPECT_TRUE(amb.caixas[0].texto.contains(
        QString::fromUtf8("já está em execução por FiscoraCons ciclo (processo ")))
        << amb.caixas[0].texto.toStdString();
}

TEST_F(PaginaManifestoTeste, OnlyTheManifestTaskShowsPararProcessamento) {
    // A window opened as in this fixture, not as the manifest task, keeps the stop command hidden.
    EXPECT_FALSE(pagina().btnPararProcessamento().isVisible());
}

}  // namespace
}  // namespace fiscora
