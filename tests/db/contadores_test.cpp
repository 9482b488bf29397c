/*
 * Checks the counts behind the reminders and the reminders themselves. contaInformacoes runs over
 * a real schema with a fixed today, and atualizaLembretes turns two of the counts into catalogue
 * messages. Entries are written straight into the entry table with chosen emission dates and
 * status codes, so the expected tally shows which ones fall inside the 180-day window.
 */
#include "db/contadores.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/atualiza_estrutura.h"
#include "support/banco_teste.h"

namespace fiscora {
namespace {

using namespace std::chrono;

// A fixed day gives the window known edges: 180 days before it is 2023-09-12.
constexpr year_month_day kHoje{year{2024}, March, day{10}};

// Midnight of the day that many days before kHoje, moved to the given hour: diasAntes(181, 23) is
// 2023-09-11 23:00, just before the window opens.
DataHora diasAntes(int dias, int hora = 0) {
    const year_month_day d{sys_days{kHoje} - days{dias}};
    return dataHoraDoDia(d, hora);
}

class ContadoresTest : public teste::ComBancoTeste {
protected:
    void SetUp() override { banco.criaEsquema(); }

    // Each call takes the next id, so the n-th entry gets id n.
    void entrada(DataHora emissao, std::int64_t stNfe, std::int64_t stManifesto) {
        conexao().executa(
            "INSERT INTO snfetne (id_nota, dt_emissao, st_nfe, st_manifesto) "
            "VALUES (:id, :emissao, :st_nfe, :st_manifesto)",
            {{"id", std::int64_t{++ultimaNota}},
             {"emissao", emissao},
             {"st_nfe", stNfe},
             {"st_manifesto", stManifesto}});
    }

    int ultimaNota = 0;
};

TEST_F(ContadoresTest, EmptyDatabaseCountsNothing) {
    EXPECT_EQ(contaInformacoes(conexao(), kHoje), ContagensInformacoes{});
}

TEST_F(ContadoresTest, CountsDocumentsAndAuthorisedEntriesOfTheLast180Days) {
    emTransacao(conexao(), [&] {
        entrada(diasAntes(0, 9), 100, 4);
        entrada(diasAntes(180), 100, 4);  // the first day of the window counts
        entrada(diasAntes(30), 100, 0);
        entrada(diasAntes(30), 100, 1);       // confirmed: no reminder
        entrada(diasAntes(30), 101, 0);       // cancelled
        entrada(diasAntes(30), 999, 4);       // not verified at SEFAZ
        entrada(diasAntes(181, 23), 100, 0);  // too old
        for (int id : {1, 2}) {
            conexao().executa("INSERT INTO snfetns (id_nota) VALUES (:id)",
                              {{"id", std::int64_t{id}}});
        }
        conexao().executa("INSERT INTO snfetct (id_ct) VALUES (1)");
    });

    const ContagensInformacoes c = contaInformacoes(conexao(), kHoje);
    // Seven entries of any age and status, 2 snfetns rows and 1 snfetct row. The last two counts
    // come from the authorised entries (st_nfe 100) in the window: st_manifesto 4 on day 0 and day
    // 180 give 2, and st_manifesto 0 on day 30 gives 1. notasFiscais is 7 + 2, and total adds the
    // 1.
    EXPECT_EQ(c, (ContagensInformacoes{7, 2, 1, 2, 1}));
    EXPECT_EQ(c.notasFiscais(), 9);
    EXPECT_EQ(c.total(), 10);
}

std::vector<std::string> chavesAtivas(const CatalogoMensagens& catalogo) {
    std::vector<std::string> chaves;
    // The key is the text before the first '|'; the message text follows the bar.
    for (const auto& a : catalogo.ativas()) chaves.push_back(a.substr(0, a.find('|')));
    return chaves;
}

ContagensInformacoes lembretes(std::int64_t qtConf, std::int64_t qtManif) {
    ContagensInformacoes c;
    c.qtConf = qtConf;
    c.qtManif = qtManif;
    return c;
}

TEST(Lembretes, ShowsNonZeroCountsAndTakesDownZeroOnes) {
    CatalogoMensagens catalogo;
    registraMensagensDoSistema(catalogo);
    // A message of another kind is shown first and must outlive every update, since only the two
    // reminder keys are touched.
    catalogo.exibeMensagem(kMsgAtualizacao, {}, true);

    atualizaLembretes(catalogo, lembretes(3, 12), true);
    EXPECT_EQ(
        chavesAtivas(catalogo),
        (std::vector<std::string>{kMsgAtualizacao, kMsgConfirmaOperacao, kMsgSemManifestacao}));
    EXPECT_NE(catalogo.ativas()[1].find("|3 nota(s) de entrada para CONFIRMAÇÃO DA OPERAÇÃO"),
              std::string::npos);
    EXPECT_NE(catalogo.ativas()[2].find("|12 nota(s) de entrada SEM MANIFESTAÇÃO"),
              std::string::npos);

    // A zero count takes its reminder down, while the other reminder's text moves to the new
    // count.
    atualizaLembretes(catalogo, lembretes(0, 5), true);
    EXPECT_EQ(chavesAtivas(catalogo),
              (std::vector<std::string>{kMsgAtualizacao, kMsgSemManifestacao}));
    EXPECT_NE(catalogo.ativas()[1].find("|5 nota"), std::string::npos);

    // With the last argument false, both reminders go even though the counts are non-zero.
    atualizaLembretes(catalogo, lembretes(3, 5), false);
    EXPECT_EQ(chavesAtivas(catalogo), (std::vector<std::string>{kMsgAtualizacao}));
}

}  // namespace
}  // namespace fiscora
