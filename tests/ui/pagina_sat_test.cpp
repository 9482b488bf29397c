// The S@T/NFC-e page of the main window: its tab starts hidden, and once
// activated the NF-e filter searches the receipts by period, issuer and
// recipient, every typed value bound as text.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <vector>

#include "janela_teste.h"
#include "ui/faixa/faixa.h"
#include "ui/grade/grade.h"

namespace fiscora {
namespace {

// Issuer of receipt 4, a CNPJ with letters; the case searching "12ABC345" must reach it and only
// it.
constexpr const char* kAlfanumerico = "12ABC345000167";

// Receipts 1 to 4 of 5, 6 and 9 March 2024; 1 and 3 from the supplier, 2 from
// the client company, 4 from an issuer with an alphanumeric CNPJ.
class PaginaSAT : public ::testing::Test {
protected:
    // Opens the window's environment, then writes three issuers into snfete and four receipts into
    // snfetsat, all inside one emTransacao, so every test starts with the same four rows.
    void SetUp() override {
        amb.abre();
        Conexao& c = amb.conexao();
        emTransacao(c, [&] {
            // Each issuer's name is what the grid shows under NM_EMIT and what an issuer filter
            // such as "alfa" or "MERCADO" matches.
            for (const auto& [cnpj, nome] : {std::pair{teste::kFornecedorTeste, "FORNECEDOR ALFA"},
                                             {teste::kClienteTeste, "MERCADO BETA"},
                                             {kAlfanumerico, "LOJA GAMA"}}) {
                c.executa("INSERT INTO snfete (nr_cnpj, nm_entidade) VALUES (:c, :n)",
                          {{"c", std::string(cnpj)}, {"n", std::string(nome)}});
            }
            // cpf and destinatario are Valor rather than text so receipt 3 can bind Nulo to both,
            // and the recipient filter meets NULL columns.
            const struct {
                int id;
                const char* emitente;
                int dia;
                Valor cpf;
                Valor destinatario;
            } recibos[] = {
                {1, teste::kFornecedorTeste, 5, std::string("12345678909"),
                 std::string("JOAO DA SILVA")},
                {2, teste::kClienteTeste, 6, std::string("98765432100"),
                 std::string("MARIA O'HARA")},
                {3, teste::kFornecedorTeste, 9, Nulo{}, Nulo{}},
                {4, kAlfanumerico, 6, std::string("11122233344"), std::string("ANA 100%")},
            };
            // Values derive from the id: receipt 1 gets caixa 41 and total 10.25, receipt 4 gets
            // caixa 44 and 40.25; the four totals sum to 101.00, the footer the first test
            // expects. Each emission is at midnight of its day.
            for (const auto& r : recibos) {
                c.executa(
                    "INSERT INTO snfetsat (id_sat, nr_cnf, nr_sat, nr_caixa, nr_cfe, dt_emissao, "
                    "vr_total, nr_cnpje, st_sat, fg_exp, nr_cpf, nm_dest) VALUES (:id, 10, 900, "
                    ":caixa, :id, :dt, :vr, :emit, 100, 'N', :cpf, :dest)",
                    {{"id", std::int64_t{r.id}},
                     {"caixa", std::int64_t{r.id + 40}},
                     {"dt", DataHora{2024, 3, r.dia, 0, 0, 0}},
                     {"vr", Decimal{std::to_string(r.id) + "0.25"}},
                     {"emit", std::string(r.emitente)},
                     {"cpf", r.cpf},
                     {"dest", r.destinatario}});
            }
        });
    }

    void TearDown() override { amb.fecha(); }

    // The ids the grid shows after "Pesquisar" with these filters.
    std::vector<int> pesquisa(int de, int ate, const char* emitente, const char* destinatario) {
        JanelaPrincipal& j = *amb.janela;
        j.edtDtInicialN->setDate(QDate(2024, 3, de));
        j.edtDtFinalN->setDate(QDate(2024, 3, ate));
        j.edtEmit->setEditText(QString::fromUtf8(emitente));
        j.edtDest->setEditText(QString::fromUtf8(destinatario));
        j.comando(QStringLiteral("btnPesqN"))->trigger();
        std::vector<int> ids;
        for (int linha = 0; linha < sat().modelo().rowCount(); ++linha) {
            ids.push_back(sat().modelo().texto(linha, gradeSAT().indice("ID_SAT")).toInt());
        }
        return ids;
    }

    Grade& sat() { return *amb.janela->grade(gradeSAT().nome); }

    teste::InstalacaoJanela amb;
};

TEST_F(PaginaSAT, TheHiddenTabShowsTheReceiptsWithTheNFeFilter) {
    JanelaPrincipal& j = *amb.janela;
    EXPECT_FALSE(j.faixa().abaVisivel(QStringLiteral("S@T/NFC-e")));
    j.faixa().selecionaAba(QStringLiteral("S@T/NFC-e"));
    // processEvents lets the tab switch settle before the current page and grid are checked.
    QApplication::processEvents();
    EXPECT_EQ(j.pgCtrlProc().currentWidget()->objectName(), "tbshtSAT");
    EXPECT_EQ(j.gradeAtual(), &sat());
    EXPECT_TRUE(sat().modelo().aberto());  // entering the page searched today: nothing
    EXPECT_EQ(sat().modelo().rowCount(), 0);

    // The NF-e filter stands on this tab, without the notes' own field.
    auto* pesquisar = j.findChild<QToolButton*>(QStringLiteral("btn_btnPesqN"));
    // ASSERT stops here when the button is missing, since later lines use it.
    ASSERT_NE(pesquisar, nullptr);
    EXPECT_TRUE(pesquisar->isVisible());
    EXPECT_TRUE(j.edtDtInicialN->isVisible());
    EXPECT_FALSE(j.edtCdCampo->isVisible());

    // The full period 5 to 9 with both filters empty returns all four, receipt 1 first.
    EXPECT_EQ(pesquisa(5, 9, "", ""), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(sat().modelo().texto(0, gradeSAT().indice("NM_EMIT")), "FORNECEDOR ALFA");
    EXPECT_EQ(sat().modelo().texto(0, gradeSAT().indice("NR_CAIXA")), "41");
    EXPECT_EQ(sat().modelo().headerData(gradeSAT().indice("NR_CAIXA"), Qt::Horizontal).toString(),
              "Nr. PDV");
    // 10.25 + 20.25 + 30.25 + 40.25 = 101.00, shown in Brazilian format.
    EXPECT_EQ(sat().textoRodape(), "R$ 101,00");

    // Back on the NF-e tab the same command searches notes again, and the
    // filter goes with it.
    j.faixa().selecionaAba(QStringLiteral("NF-e"));
    QApplication::processEvents();
    j.comando(QStringLiteral("btnPesqN"))->trigger();
    // The S@T grid still has four rows after the command ran on the NF-e tab.
    EXPECT_EQ(sat().modelo().rowCount(), 4);
    EXPECT_TRUE(pesquisar->isVisible());
    EXPECT_TRUE(j.edtCdCampo->isVisible());
    // No message box was shown at any step.
    EXPECT_TRUE(amb.caixas.empty());
}

TEST_F(PaginaSAT, FiltersByPeriodIssuerAndRecipientWithTheirValuesAsText) {
    amb.janela->faixa().selecionaAba(QStringLiteral("S@T/NFC-e"));
    QApplication::processEvents();
    // Each case gives the period days, the issuer and recipient text and the ids expected in grid
    // order; blank text leaves that filter out.
    const struct {
        int de, ate;
        const char* emitente;
        const char* destinatario;
        std::vector<int> ids;
    } casos[] = {
        {5, 5, "", "", {1}},
        {6, 9, "", "", {2, 3, 4}},
        {5, 9, "alfa", "", {1, 3}},
        {5, 9, "22333444", "", {1, 3}},
        {5, 9, "12ABC345", "", {4}},  // an alphanumeric CNPJ
        {5, 9, "MERCADO", "", {2}},
        {5, 9, "", "98765", {2}},
        {5, 9, "", "silva", {1}},
        {5, 9, "alfa", "silva", {1}},
        {6, 9, "alfa", "silva", {}},
        {5, 9, "", "O'HARA", {2}},
        {5, 9, "", "100%", {4}},
        {5, 9, "", "%", {4}},
        {5, 9, "' OR '1'='1", "", {}},
        {5, 9, "", "X'; DELETE FROM snfetsat; --", {}},
        {5, 9, "22.333.444/0001-55", "", {}},  // punctuation makes it a name
    };
    // SCOPED_TRACE labels each failure with the case's two texts. Days 6 to 9 with "alfa" and
    // "silva" give nothing because receipt 1 is on day 5; "%" gives only receipt 4, so it is
    // matched literally, not as a wildcard that would also catch 1 and 2; "98765" reaches receipt
    // 2 through its CPF.
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.emitente) + " | " + c.destinatario);
        EXPECT_EQ(pesquisa(c.de, c.ate, c.emitente, c.destinatario), c.ids);
    }
    EXPECT_TRUE(amb.caixas.empty());
    // Still four receipts: the text holding a DELETE was only searched for, never run.
    EXPECT_EQ(amb.conexao().inteiro("SELECT COUNT(*) FROM snfetsat"), 4);
}

}  // namespace
}  // namespace fiscora
