/*
 * Checks the log writer and its maintenance calls against a test database whose schema SetUp
 * creates before each test. `sqlGravaLog` and `sqlListaLog` are compared as exact text for each
 * engine. `gravaLog` writes one row per call and reports failures to the recorded prompt.
 * `listaLog` and `excluiLog` take an inclusive date range, and `purgaLog` deletes by age from the
 * configuration. The fixture helpers write rows through the real writer and read them back as
 * short "day plus type" strings, so each test can compare the whole table with a literal list.
 */
#include "db/registro_eventos.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "db/atualiza_estrutura.h"
#include "support/banco_teste.h"
#include "support/prompt_gravado.h"

namespace fiscora {
namespace {

using std::chrono::March;

// Builds a moment in March 2024 from the day and an optional time. For example, `dia(10)` is
// midnight on 10 March, and `dia(10, 14, 5, 9)` is 14:05:09 on that day.
DataHora dia(int d, int hora = 0, int minuto = 0, int segundo = 0) {
    return DataHora{2024, 3, d, hora, minuto, segundo};
}

class RegistroEventosTest : public teste::ComBancoTeste {
protected:
    void SetUp() override { banco.criaEsquema(); }

    // A row written by the real writer at a chosen moment.
    void registra(const char* tipoLog, const DataHora& quando) {
        // `ASSERT_TRUE` in a void helper ends only this helper when it fails. The calling test
        // goes on, but it is still marked as failed.
        bool gerou = false;
        EntradaLog entrada;
        entrada.tipoLog = tipoLog;
        entrada.mensagem = "x";
        ASSERT_TRUE(gravaLog(conexao(), prompt, entrada, gerou, quando));
    }

    // Reads the first column as a `DataHora` and the second as a string, and joins the day number
    // with the text. For example, a row of 10 March with type "A" gives "10A". `std::get` throws
    // if a column comes back as another type.
    std::vector<std::string> linhas(const char* sql) {
        std::vector<std::string> texto;
        for (const auto& l : conexao().consulta(sql).linhas) {
            const auto& data = std::get<DataHora>(l.at(0));
            texto.push_back(std::to_string(data.dia) + std::get<std::string>(l.at(1)));
        }
        return texto;
    }

    std::vector<std::string> diasETipos() {
        // Ordering by date and then type makes the list deterministic, so tests can compare it
        // with a literal vector.
        return linhas("SELECT dt_log, tp_log FROM snfetl ORDER BY dt_log, tp_log");
    }

    // Collects the error messages and titles that the writer sends, so tests can inspect `erros`
    // and `titulos`.
    teste::PromptGravado prompt;
};

// The SQL is compared byte for byte, so spacing, line breaks and column order all matter. Oracle
// lists `ds_log` after `dt_emissao` and wraps both text columns in `UTL_RAW.CAST_TO_RAW`. SQL
// Server gives no `id_log` value at all.
TEST(RegistroEventosSql, InsertOfEachEngine) {
    EXPECT_EQ(sqlGravaLog(TipoBanco::Firebird),
              "INSERT INTO snfetl (id_log, dt_log, hr_log, ds_log, nr_chave, tp_log, tp_nota, "
              "nm_entidade, nr_nota, ds_serie, dt_emissao, ds_arquivo) VALUES "
              "(GEN_ID(gn_snfetl_id_log, 1), :dt_log, :hr_log, :ds_log, :nr_chave, :tp_log, "
              ":tp_nota, :nm_entidade,:nr_nota, :ds_serie, :dt_emissao, :ds_arquivo)");
    EXPECT_EQ(sqlGravaLog(TipoBanco::SqlServer),
              "INSERT INTO snfetl (dt_log, hr_log, ds_log, nr_chave, tp_log, tp_nota, "
              "nm_entidade, nr_nota, ds_serie, dt_emissao, ds_arquivo) VALUES (:dt_log, :hr_log, "
              ":ds_log, :nr_chave, :tp_log, :tp_nota, :nm_entidade,:nr_nota, :ds_serie, "
              ":dt_emissao, :ds_arquivo)");
    EXPECT_EQ(sqlGravaLog(TipoBanco::Oracle),
              "INSERT INTO snfetl (id_log, dt_log, hr_log, nr_chave, tp_log, tp_nota, "
              "nm_entidade, nr_nota, ds_serie, dt_emissao, ds_log, ds_arquivo) VALUES ( "
              "gn_snfetl_id_log.NEXTVAL, :dt_log, :hr_log, :nr_chave, :tp_log, :tp_nota, "
              ":nm_entidade, :nr_nota, :ds_serie, :dt_emissao, \n"
              "UTL_RAW.CAST_TO_RAW( :ds_log ) , \n"
              "UTL_RAW.CAST_TO_RAW( :ds_arquivo ) ) ");
}

// The range uses `>=` and `<=`, so both end dates are included.
TEST(RegistroEventosSql, ListingOnOracleCastsTheIntegers) {
    EXPECT_EQ(sqlListaLog(TipoBanco::Oracle),
              "SELECT cast(snfetl.id_log as number(9)) id_log, cast(snfetl.nr_nota as number(9)) "
              "nr_nota,\n"
              "       snfetl.* \n"
              "FROM snfetl\n"
              "WHERE dt_log >= :dt_inicial\n"
              "  AND dt_log <= :dt_final");
}

TEST_F(RegistroEventosTest, WritesEveryColumnAsGiven) {
    bool gerou = false;
    EntradaLog completa;
    completa.tipoLog = "A";
    completa.tipoDocumento = "Entrada";
    completa.mensagem = "Nota importada\r\nde d'Oeste\r\n";
    completa.chave = "35240312345678000199550010000012341000012345";
    completa.entidade = "Comércio d'Oeste Ltda";
    completa.numeroNota = 1234;
    completa.serie = "1";
    completa.emissao = dia(1, 8, 30, 0);
    completa.arquivo = "/xml/nota 1.xml";
    // `gerou` is only set to true by a successful write, and it is reset before the second write
    // so each write is checked on its own.
    ASSERT_TRUE(gravaLog(conexao(), prompt, completa, gerou, dia(10, 14, 5, 9)));
    EXPECT_TRUE(gerou);
    gerou = false;
    EntradaLog minima;
    minima.tipoLog = "P";
    ASSERT_TRUE(gravaLog(conexao(), prompt, minima, gerou, dia(10)));
    EXPECT_TRUE(gerou);
    EXPECT_TRUE(prompt.erros.empty());

    // A range from `dia(10)` to `dia(10)` finds both rows, because `DT_LOG` keeps only the date
    // (midnight), while the time 14:05:09 goes to `HR_LOG`.
    const Resultado r = listaLog(conexao(), dia(10), dia(10));
    ASSERT_EQ(r.linhas.size(), 2U);
    // The rows may come back in any order. The row whose `ID_LOG` is 1 is taken to be the first
    // one written, which is the complete entry.
    const auto& l =
        r.linhas[0].at(r.coluna("ID_LOG")) == Valor{std::int64_t{1}} ? r.linhas[0] : r.linhas[1];
    auto campo = [&](const char* nome) { return l.at(r.coluna(nome)); };
    EXPECT_EQ(campo("DT_LOG"), Valor{dia(10)});
    const auto hora = std::get<DataHora>(campo("HR_LOG"));
    EXPECT_EQ((std::vector{hora.hora, hora.minuto, hora.segundo}), (std::vector{14, 5, 9}));
    // Removed, not replaced: the words on either side of a break meet.
    EXPECT_EQ(campo("DS_LOG"), Valor{Binario{"Nota importadade d'Oeste"}});
    // The document type "Entrada" is stored as the single letter "E".
    EXPECT_EQ(campo("TP_NOTA"), Valor{std::string("E")});
    EXPECT_EQ(campo("TP_LOG"), Valor{std::string("A")});
    EXPECT_EQ(campo("NR_CHAVE"), Valor{completa.chave});
    EXPECT_EQ(campo("NM_ENTIDADE"), Valor{completa.entidade});
    EXPECT_EQ(campo("NR_NOTA"), Valor{std::int64_t{1234}});
    EXPECT_EQ(campo("DS_SERIE"), Valor{std::string("1")});
    EXPECT_EQ(campo("DT_EMISSAO"), Valor{dia(1, 8, 30, 0)});
    // Like `DS_LOG`, the file path comes back as `Binario`, not as a string.
    EXPECT_EQ(campo("DS_ARQUIVO"), Valor{Binario{"/xml/nota 1.xml"}});

    // The other row is picked by comparing addresses, because `l` is a reference to one of the two
    // rows.
    const auto& vazia = &l == &r.linhas[0] ? r.linhas[1] : r.linhas[0];
    // An entry with only a type stores an empty document type, a note number of 0 and a null
    // emission date.
    EXPECT_EQ(vazia.at(r.coluna("TP_NOTA")), Valor{std::string()});
    EXPECT_EQ(vazia.at(r.coluna("NR_NOTA")), Valor{std::int64_t{0}});
    EXPECT_EQ(vazia.at(r.coluna("DT_EMISSAO")), Valor{Nulo{}});
}

TEST_F(RegistroEventosTest, AFailedWriteIsReportedAndTheCallerGoesOn) {
    bool gerou = false;
    EntradaLog longa;
    longa.tipoLog = "A";
    // A 101-character entity name is too long to insert, so this write fails.
    longa.entidade = std::string(101, 'x');
    EXPECT_FALSE(gravaLog(conexao(), prompt, longa, gerou, dia(10)));
    EXPECT_FALSE(gerou);
    ASSERT_EQ(prompt.erros.size(), 1U);
    // `rfind` at position 0 tests whether the message starts with the prefix. The next line checks
    // that the database error text follows it.
    EXPECT_EQ(prompt.erros[0].rfind("Erro log : ", 0), 0U) << prompt.erros[0];
    EXPECT_GT(prompt.erros[0].size(), std::string("Erro log : ").size());
    EXPECT_EQ(prompt.titulos[0], "Erro LOG");
    // A failed write must leave no transaction open. Otherwise later statements would join it.
    EXPECT_FALSE(conexao().emTransacao());

    // The connection is usable again at once.
    registra("A", dia(10));
    EXPECT_EQ(diasETipos(), std::vector<std::string>{"10A"});
}

TEST_F(RegistroEventosTest, TheWriteCommitsTheCallersOpenTransaction) {
    // The `snfete` row is inserted inside the caller's transaction. The rollback after `registra`
    // still finds it (count 1), which shows that the log write committed the transaction.
    conexao().inicia();
    conexao().executa("INSERT INTO snfete (nr_cnpj) VALUES (:cnpj)", {{"cnpj", "12345678000199"}});
    registra("P", dia(10));
    conexao().desfaz();
    EXPECT_EQ(conexao().inteiro("SELECT count(*) FROM snfete"), 1);
}

TEST_F(RegistroEventosTest, ListsAndDeletesOnlyThePeriodWithBothEndsIncluded) {
    // Writes one row per day for days 6 to 9, with type "E" on day 8 and type "A" on the others.
    for (int d : {6, 7, 8, 9}) registra(d == 8 ? "E" : "A", dia(d));

    EXPECT_EQ(listaLog(conexao(), dia(7), dia(8)).linhas.size(), 2U);
    // `excluiLog` returns the number of rows it deleted: the days 7 and 8, both ends included.
    EXPECT_EQ(excluiLog(conexao(), dia(7), dia(8)), std::optional<long long>(2));
    EXPECT_EQ(diasETipos(), (std::vector<std::string>{"6A", "9A"}));
}

TEST_F(RegistroEventosTest, PurgeKeepsTheLastDaysAndEveryUserDeletion) {
    // 16 rows: four days, each with the four types "A", "E", "M" and "P".
    for (int d : {6, 7, 8, 10}) {
        for (const char* tipo : {"A", "E", "M", "P"}) registra(tipo, dia(d));
    }
    Configuracao config;
    config.Opcoes.DiasDelLog = 3;
    const auto hoje =
        std::chrono::year_month_day{std::chrono::year{2024}, March, std::chrono::day{10}};

    config.Opcoes.DelLogs = false;
    // With `DelLogs` off, the purge deletes nothing and returns 0, not nullopt.
    EXPECT_EQ(purgaLog(conexao(), config, hoje), std::optional<long long>(0));
    EXPECT_EQ(diasETipos().size(), 16U);

    config.Opcoes.DelLogs = true;
    // Today is 10 March and `DiasDelLog` is 3, so days 6 and 7 are old enough to go and day 8 is
    // kept. On those two days, types "A", "M" and "P" are deleted (2 × 3 = 6 rows) and type "E"
    // stays.
    EXPECT_EQ(purgaLog(conexao(), config, hoje), std::optional<long long>(6));
    EXPECT_EQ(diasETipos(), (std::vector<std::string>{"6E", "7E", "8A", "8E", "8M", "8P", "10A",
                                                      "10E", "10M", "10P"}));
}

TEST_F(RegistroEventosTest, DeletionsThatFailAreSilent) {
    // With the table gone, every later statement on it fails.
    banco.executa({"DROP TABLE snfetl"});
    Configuracao config;
    config.Opcoes.DelLogs = true;
    const auto hoje =
        std::chrono::year_month_day{std::chrono::year{2024}, March, std::chrono::day{10}};
    // A failed delete returns nullopt instead of throwing, and it leaves no transaction open.
    EXPECT_EQ(excluiLog(conexao(), dia(1), dia(31)), std::nullopt);
    EXPECT_EQ(purgaLog(conexao(), config, hoje), std::nullopt);
    EXPECT_FALSE(conexao().emTransacao());
}

}  // namespace
}  // namespace fiscora
