/*
 * Exercises note deletion and the manifest helpers against a real schema. excluiNota removes one
 * note with its child rows from one side only. antesDeExcluirNota and depoisDeExcluirNota bracket
 * a deletion done by the caller and write a log row. diasParaConfirmar gives the days left to
 * confirm a manifest, and the manifest helpers read the status and set the processed and
 * downloaded flags.
 */
#include <gtest/gtest.h>

#include "importa_nfe_fixture.h"
#include "core/texto.h"
#include "intake/entidade.h"
#include "intake/exclusao_nota.h"
#include "intake/manifesto_nota.h"

namespace fiscora {
namespace {

using namespace std::chrono;

class ExclusaoNFeTest : public teste::ImportaNFeFixture {};

TEST_F(ExclusaoNFeTest, ExcluiNotaRemovesOnlyThatNoteOfThatSide) {
    // The note naming the company on both sides is filed as an entry and as an output, so after
    // the second import the output side holds two notes with three items in all.
    ASSERT_TRUE(importa(gerador.geraNFe(opcoes(2, kEmpresa, kEmpresa)).xml).importou);
    ASSERT_TRUE(importa(notaDeSaida(1).xml).importou);
    const auto entrada = conexao().inteiro("SELECT id_nota FROM snfetne");
    ASSERT_EQ(conta("snfetns"), 2);

    // Deleting the entry clears its header, snfetnef and snfetnei rows but leaves every output
    // row.
    excluiNota(conexao(), Acervo::Entrada, entrada);
    EXPECT_EQ(conta("snfetne") + conta("snfetnef") + conta("snfetnei"), 0);
    EXPECT_EQ(conta("snfetns"), 2);
    EXPECT_EQ(conta("snfetnsi"), 3);

    const auto saida = conexao().inteiro("SELECT MIN(id_nota) FROM snfetns");
    // MIN picks the first output note, the one with two items; one note, one snfetnsf row and one
    // item remain, with no transaction left open.
    excluiNota(conexao(), Acervo::Saida, saida);
    EXPECT_EQ(conta("snfetns"), 1);
    EXPECT_EQ(conta("snfetnsf"), 1);
    EXPECT_EQ(conta("snfetnsi"), 1);
    EXPECT_FALSE(conexao().emTransacao());
}

TEST_F(ExclusaoNFeTest, UserDeletionLeavesAnELogRow) {
    const auto doc = gerador.geraNFe(opcoes(2, "", kEmpresa));
    ASSERT_TRUE(importa(doc.xml).importou);
    const auto id = conexao().inteiro("SELECT id_nota FROM snfetne");

    // The before call captures the note's data while its rows still exist and writes nothing. The
    // caller then deletes, and the after call writes an E row and sets gerouLog.
    const NotaExcluida nota = antesDeExcluirNota(conexao(), Acervo::Entrada, id);
    EXPECT_EQ(conta("snfetnef") + conta("snfetnei"), 0);
    conexao().executa("DELETE FROM snfetne WHERE id_nota = :id", {{"id", id}});
    depoisDeExcluirNota(conexao(), prompt, gerouLog, Acervo::Entrada, nota);

    EXPECT_TRUE(gerouLog);
    auto log = linha("SELECT * FROM snfetl");
    EXPECT_EQ(log["TP_LOG"], "E");
    EXPECT_EQ(log["TP_NOTA"], "E");
    EXPECT_EQ(log["DS_LOG"], "Exclusão de nota pelo usuário");
    EXPECT_EQ(log["NR_CHAVE"], doc.chave);
    // An entry names its recipient.
    EXPECT_EQ(log["NM_ENTIDADE"], maiusculasAcentuadas(leNFe(doc.xml).front().dest.xNome));
    EXPECT_EQ(log["DS_SERIE"], "1");
    EXPECT_EQ(log["DS_ARQUIVO"], "");

    // An empty NotaExcluida for a CT-e still writes a row, with note type S and the CT-e text.
    depoisDeExcluirNota(conexao(), prompt, gerouLog, Acervo::CTe, NotaExcluida{});
    EXPECT_EQ(linhas("SELECT tp_nota, ds_log FROM snfetl WHERE tp_nota = 'S'").at(0)["DS_LOG"],
              "Exclusão de CT-e pelo usuário");
}

TEST(DiasParaConfirmarTest, CountsFromAwarenessOrIssue) {
    const auto hoje = year{2024} / 6 / 30;
    const std::optional<DataHora> emissao = DataHora{2024, 6, 1, 14, 0, 0};
    const std::optional<DataHora> ciencia = DataHora{2024, 6, 20, 0, 0, 0};
    const std::optional<DataHora> nada;
    struct Caso {
        int stManifesto;
        std::optional<DataHora> ciencia, emissao;
        int stNfe;
        std::optional<int> dias;
    };
    // Fields are manifest status, awareness date, issue date, note status and expected days. With
    // today 2024-06-30, status 4 with awareness on 2024-06-20 gives 170; the other rows count from
    // issue and round, so 28.4 days gives 152 and 28.75 gives 151, consistent with a 180-day
    // window. In these rows a note status other than 100 gives 0, and manifest status 1 gives no
    // value.
    const Caso casos[] = {
        {4, ciencia, emissao, 100, 170},
        {4, nada, emissao, 100, 152},  // 28.4 days, to the nearest day
        {0, ciencia, emissao, 100, 152},
        {0, nada, DataHora{2024, 6, 1, 6, 0, 0}, 100, 151},  // 28.75 days
        {0, nada, DataHora{2023, 1, 1, 0, 0, 0}, 100, 0},    // past the deadline
        {0, nada, emissao, 101, 0},
        {4, ciencia, emissao, 151, 0},
        {1, ciencia, emissao, 100, std::nullopt},
        {2, ciencia, emissao, 101, 0},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(diasParaConfirmar(c.stManifesto, c.ciencia, c.emissao, c.stNfe, hoje), c.dias)
            << c.stManifesto << " " << c.stNfe;
    }
}

TEST_F(ExclusaoNFeTest, ManifestFlags) {
    conexao().executa(
        "INSERT INTO snfetnm (id_nota, nr_cnpjd, nr_chave, st_manifesto, fg_proc, fg_download) "
        "VALUES (1, 'C', 'K', 2, 'N', 'N')");
    // The lookup matches on CNPJ and key together, and gives 0 when no row matches.
    EXPECT_EQ(situacaoManifesto(conexao(), "C", "K"), 2);
    EXPECT_EQ(situacaoManifesto(conexao(), "D", "K"), 0);

    // The first flag sets fg_download and the second sets fg_proc, each to S only when true; a
    // false leaves that column as it was.
    marcaManifestoProcessado(conexao(), "K", true, false);
    EXPECT_EQ(linha("SELECT fg_proc, fg_download FROM snfetnm")["FG_DOWNLOAD"], "S");
    EXPECT_EQ(linha("SELECT fg_proc FROM snfetnm")["FG_PROC"], "N");
    marcaManifestoProcessado(conexao(), "K", false, true);
    EXPECT_EQ(linha("SELECT fg_proc FROM snfetnm")["FG_PROC"], "S");
    // A key holding a quote and a comment marker matches no row and leaves the table intact.
    marcaManifestoProcessado(conexao(), "K'; --", true, true);  // matches nothing, harms nothing
    EXPECT_EQ(conta("snfetnm"), 1);
}

}  // namespace
}  // namespace fiscora
