/*
 * Checks excluiMensagens, which, for a period, clears the message reference (dt_msg, hr_msg,
 * sq_msg) of entry notes that point into that period and then deletes those messages. The fixture
 * fills three messages and four notes. Helpers read back each note's message day and the days that
 * listaMensagens lists. A second test makes the delete fail through a foreign key. It checks that
 * the error text has a fixed first line plus a one-line detail, and that the earlier detaching was
 * rolled back.
 */
#include "db/mensagens_email.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/atualiza_estrutura.h"
#include "support/banco_teste.h"

namespace fiscora {
namespace {

// Message dates fall in one month, with d as the day of the month.
DataHora dia(int d) {
    return DataHora{2024, 3, d, 0, 0, 0};
}
// The hour equals the day number, so day 5 gets 05:00 and each message's (date, time, sequence)
// key is distinct.
DataHora hora(int h) {
    return DataHora{1900, 1, 1, h, 0, 0};
}

// Messages of 5, 6 and 9 March; entry notes 1, 2 and 3 came in them, note 4
// came from a folder; a CT-e came in the message of 5 March.
class MensagensEmailTest : public teste::ComBancoTeste {
protected:
    void SetUp() override {
        banco.criaEsquema();
        // All fixture rows are written in one transaction.
        emTransacao(conexao(), [&] {
            int nota = 0;
            // Each note gets the full key of its message: that day's date and time, with sequence
            // 1.
            for (int d : {5, 6, 9}) {
                conexao().executa(
                    "INSERT INTO snfetm (dt_msg, hr_msg, sq_msg, tp_status, ds_msg) "
                    "VALUES (:dt, :hr, :sq, 'N', :corpo)",
                    {{"dt", dia(d)}, {"hr", hora(d)}, {"sq", std::int64_t{1}}, {"corpo", "<p/>"}});
                insereNota(++nota, dia(d), hora(d), std::int64_t{1});
            }
            // Note 4 has all three reference columns null.
            insereNota(4, Nulo{}, Nulo{}, Nulo{});
            // The CT-e points at the day-5 message too; the first test expects it to keep that
            // reference, so only snfetne rows are detached.
            conexao().executa(
                "INSERT INTO snfetct (id_ct, dt_msg, hr_msg, sq_msg) VALUES (1, :dt, :hr, 1)",
                {{"dt", dia(5)}, {"hr", hora(5)}});
        });
    }

    void insereNota(int id, Valor dt, Valor hr, Valor sq) {
        conexao().executa(
            "INSERT INTO snfetne (id_nota, dt_msg, hr_msg, sq_msg) VALUES (:id, :dt, :hr, :sq)",
            {{"id", std::int64_t{id}}, {"dt", dt}, {"hr", hr}, {"sq", sq}});
    }

    // Per note, in order, the day of the message it points to (0: none).
    std::vector<int> mensagensDasNotas() {
        std::vector<int> dias;
        for (const auto& l :
             conexao()
                 .consulta("SELECT dt_msg, hr_msg, sq_msg FROM snfetne ORDER BY id_nota")
                 .linhas) {
            // The three reference columns must be null together or set together; a note with only
            // some of them cleared fails these checks.
            const bool nula = std::holds_alternative<Nulo>(l[0]);
            EXPECT_EQ(nula, std::holds_alternative<Nulo>(l[1]));
            EXPECT_EQ(nula, std::holds_alternative<Nulo>(l[2]));
            dias.push_back(nula ? 0 : std::get<DataHora>(l[0]).dia);
        }
        return dias;
    }

    std::vector<int> diasDasMensagens() {
        std::vector<int> dias;
        // Days 1 to 31 cover every fixture message. DT_MSG is found by name, so the column order
        // of the listing does not matter.
        const Resultado r = listaMensagens(conexao(), dia(1), dia(31));
        for (const auto& l : r.linhas)
            dias.push_back(std::get<DataHora>(l.at(r.coluna("DT_MSG"))).dia);
        return dias;
    }
};

TEST_F(MensagensEmailTest, DetachesThePeriodsNotesThenDeletesItsMessages) {
    ASSERT_EQ(diasDasMensagens(), (std::vector<int>{5, 6, 9}));

    // The period includes both ends. Messages 5 and 6 go and 9 stays, and notes 1 and 2 are
    // detached.
    const ExclusaoMensagens feito = excluiMensagens(conexao(), dia(5), dia(6));
    EXPECT_EQ(feito.notasDesvinculadas, 2);
    EXPECT_EQ(feito.mensagensExcluidas, 2);
    // No transaction is left open when the call returns.
    EXPECT_FALSE(conexao().emTransacao());

    EXPECT_EQ(diasDasMensagens(), (std::vector<int>{9}));
    // Note 4 already had no message; it stays at 0 and is not among the two counted as detached.
    EXPECT_EQ(mensagensDasNotas(), (std::vector<int>{0, 0, 9, 0}));
    const Resultado cte = conexao().consulta("SELECT dt_msg, sq_msg FROM snfetct");
    // The CT-e row still holds the day-5 date and sequence after that message is gone.
    EXPECT_EQ(cte.linhas.at(0), (std::vector<Valor>{dia(5), std::int64_t{1}}));
}

TEST_F(MensagensEmailTest, AFailureInTheDeletionLeavesNotesAndMessagesAsTheyWere) {
    // Something else still refers to the message of 6 March, so the DELETE
    // fails after the notes were already detached.
    banco.executa(
        {"CREATE TABLE ref_msg (dt_msg TIMESTAMP, hr_msg TIME, sq_msg INTEGER, "
         "FOREIGN KEY (dt_msg, hr_msg, sq_msg) REFERENCES snfetm)"});
    // The reference row points at the day-6 message, which lies inside the period.
    conexao().executa("INSERT INTO ref_msg VALUES (:dt, :hr, 1)",
                      {{"dt", dia(6)}, {"hr", hora(6)}});

    try {
        excluiMensagens(conexao(), dia(5), dia(6));
        // Reaching this line means no exception came out of the call.
        FAIL() << "ErroExclusaoMensagem esperado";
    } catch (const ErroExclusaoMensagem& e) {
        const std::string texto = e.what();
        const std::string cabeca = "Erro na exclusão da mensagem !\n";
        // rfind at position 0 checks that the text starts with the fixed header line.
        ASSERT_EQ(texto.rfind(cabeca, 0), 0U) << texto;
        const std::string detalhe = texto.substr(cabeca.size());
        EXPECT_FALSE(detalhe.empty());
        // The detail after the header must be non-empty and fit on a single line, with no CR or
        // LF.
        EXPECT_EQ(detalhe.find_first_of("\r\n"), std::string::npos) << detalhe;
    }
    // Neither step remains: no transaction is open, all three messages are listed, and notes 1 to
    // 3 point at them again.
    EXPECT_FALSE(conexao().emTransacao());
    EXPECT_EQ(diasDasMensagens(), (std::vector<int>{5, 6, 9}));
    EXPECT_EQ(mensagensDasNotas(), (std::vector<int>{5, 6, 9, 0}));
}

}  // namespace
}  // namespace fiscora
