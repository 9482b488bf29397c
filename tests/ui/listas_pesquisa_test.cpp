// The issuer, recipient and city pick lists of a window over a real
// installation: they hold a few dozen entries, not every name of the store,
// and find what the user types after a pause in the typing (a name the first
// entries do not hold included), leaving the typed text as it is.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "consulta/listas_nomes.h"
#include "janela_teste.h"
#include "ui/faixa/faixa.h"

namespace fiscora {
namespace {

QStringList entradas(const QComboBox& lista) {
    QStringList textos;
    for (int i = 0; i < lista.count(); ++i) textos << lista.itemText(i);
    return textos;
}

class ListasPesquisa : public ::testing::Test {
protected:
    void SetUp() override {
        amb.abre();
        Conexao& c = amb.conexao();
        emTransacao(c, [&] {
            const auto parte = [&](const std::string& cnpj, const std::string& nome,
                                   const std::string& cidade) {
                c.executa(
                    "INSERT INTO snfete (nr_cnpj, nm_entidade, ds_cidade) VALUES (:c, :n, :d)",
                    {{"c", cnpj}, {"n", nome}, {"d", cidade}});
            };
            for (int i = 0; i < 2 * kEntradasLista; ++i) {
                parte("1000000000" + std::to_string(1000 + i),
                      "ALFA EMPRESA " + std::to_string(100 + i), "ARACAJU");
            }
            parte("20000000000001", "ZETA COMERCIO LTDA", "ZORTEA");
            parte("20000000000003", "COMERCIAL ZETANOVA", "PALMAS");
        });
    }

    teste::InstalacaoJanela amb;
};

TEST_F(ListasPesquisa, ANameBeyondTheFirstEntriesIsFoundAsTheUserTypes) {
    JanelaPrincipal& janela = *amb.janela;
    janela.faixa().selecionaAba(QStringLiteral("NF-e"));
    ListaPesquisa& emitente = *janela.edtEmit;
    ASSERT_TRUE(QTest::qWaitFor([&] { return emitente.count() > 0; }));
    EXPECT_EQ(emitente.count(), kEntradasLista);
    EXPECT_EQ(emitente.findText(QStringLiteral("ZETA COMERCIO LTDA")), -1);

    emitente.setFocus();
    QTest::keyClicks(emitente.lineEdit(), QStringLiteral("ZETA"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return emitente.findText(QStringLiteral("ZETA COMERCIO LTDA")) >= 0; }));
    EXPECT_EQ(entradas(emitente), (QStringList{QStringLiteral("COMERCIAL ZETANOVA"),
                                               QStringLiteral("ZETA COMERCIO LTDA")}));
    EXPECT_EQ(emitente.currentText(), QStringLiteral("ZETA"));

    // The city list reads nothing until it is opened or typed into.
    ListaPesquisa& cidade = *janela.edtCidade;
    EXPECT_EQ(cidade.count(), 0);
    cidade.showPopup();
    EXPECT_EQ(entradas(cidade), (QStringList{QStringLiteral("ARACAJU"), QStringLiteral("PALMAS"),
                                             QStringLiteral("ZORTEA")}));
    cidade.hidePopup();
}

}  // namespace
}  // namespace fiscora
