// The day's backup file name and the reminders at start and close.

#include "output/lembrete_backup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "output/envio_backup_email.h"
#include "support/pasta_temporaria.h"

namespace fiscora {
namespace {

using namespace std::chrono;
using teste::PastaTemporaria;

// A fixed day makes every expected name exact. The day before, 2026-02-28, falls in the previous
// month, and the start cases use it as "yesterday's" file fiscora_20260228.bkp.
constexpr year_month_day kHoje{year{2026}, month{3}, day{1}};

struct CasoPasta {
    const char* diretorio;
    const char* database;
    const char* esperado;
};

// An empty Diretorio falls back to the database file's folder once the server prefix is stripped:
// "srv:" and "srv/3051:" both leave "/dados/...". A plain local path has no prefix to strip.
TEST(LembreteBackup, TheFileLiesInTheBackupFolderOrElseBesideTheDatabaseFile) {
    const std::vector<CasoPasta> casos = {
        {"/bk", "srv:/dados/F.FDB", "/bk/fiscora_20260301.bkp"},
        {"/bk/", "srv:/dados/F.FDB", "/bk/fiscora_20260301.bkp"},
        {"", "srv:/dados/base/F.FDB", "/dados/base/fiscora_20260301.bkp"},
        {"", "srv/3051:/dados/F.FDB", "/dados/fiscora_20260301.bkp"},
        {"", "/local/F.FDB", "/local/fiscora_20260301.bkp"},
    };
    for (const auto& c : casos) {
        ConfigBackup backup;
        backup.Diretorio = c.diretorio;
        ConfigDB db;
        db.Database = c.database;
        // lexically_normal collapses the doubled separator that the "/bk/" case would give, so
        // both of the first two cases compare equal to "/bk/fiscora_20260301.bkp".
        EXPECT_EQ(arquivoBackupDoDia(backup, db, kHoje).lexically_normal(), c.esperado)
            << c.diretorio << " " << c.database;
    }
}

// A prompt that records the text of each confirmation it is asked and answers all of them with one
// fixed answer. Its other calls show nothing, or return the default they are given.
class PromptResponde final : public Prompt {
public:
    explicit PromptResponde(bool resposta) : resposta_(resposta) {}
    std::vector<std::string> perguntas;
    void erro(std::string_view, std::string_view) override {}
    void informacao(std::string_view, std::string_view) override {}
    // The default in the second parameter is ignored, so the case table alone decides the answer.
    bool confirma(std::string_view texto, bool) override {
        perguntas.emplace_back(texto);
        return resposta_;
    }
    Resposta escolhe(std::string_view, Resposta r) override { return r; }
    std::optional<std::string> pedeTexto(std::string_view, std::string_view,
                                         std::string_view) override {
        return std::nullopt;
    }

private:
    bool resposta_;
};

// pergunta is whether exactly one confirmation is expected, executar is the expected flag in the
// result, and arquivo is the file name expected inside the temporary folder.
struct CasoLembrete {
    const char* descricao;
    bool automatico;
    MomentoLembrete momento;
    const char* existente;  // a backup already in the folder
    bool resposta;
    bool pergunta;
    bool executar;
    const char* arquivo;
};

// At start a missing yesterday's file triggers the question, and at close a missing today's file
// does. So at close, yesterday's file alone still leads to a question.
TEST(LembreteBackup, StartLooksForYesterdaysFileAndCloseForTodays) {
    const std::vector<CasoLembrete> casos = {
        {"off", false, MomentoLembrete::Abertura, "", true, false, false, ""},
        {"start, missing, yes", true, MomentoLembrete::Abertura, "", true, true, true,
         "fiscora_20260228.bkp"},
        {"start, missing, no", true, MomentoLembrete::Abertura, "", false, true, false,
         "fiscora_20260228.bkp"},
        {"start, present", true, MomentoLembrete::Abertura, "fiscora_20260228.bkp", true, false,
         false, "fiscora_20260228.bkp"},
        {"close, only yesterday's present", true, MomentoLembrete::Fechamento,
         "fiscora_20260228.bkp", true, true, true, "fiscora_20260301.bkp"},
        {"close, present", true, MomentoLembrete::Fechamento, "fiscora_20260301.bkp", true, false,
         false, "fiscora_20260301.bkp"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao);
        PastaTemporaria pasta;
        // An empty existente means no backup file is created, and the test on the first character
        // checks for that.
        if (*c.existente) pasta.escreve(c.existente, "bkp");
        Configuracao config;
        config.Backup.Automatico = c.automatico;
        // Each case gets its own fresh folder, so a file written for one case is never seen by the
        // next.
        config.Backup.Diretorio = pasta.caminho().string();
        PromptResponde prompt(c.resposta);
        const auto r = lembreteBackup(config, c.momento, kHoje, prompt);
        EXPECT_EQ(prompt.perguntas.size(), c.pergunta ? 1u : 0u);
        // With the reminder turned off, no result is returned at all, so there are no fields to
        // check.
        if (!c.automatico) {
            EXPECT_FALSE(r.has_value());
            continue;
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->executar, c.executar);
        // Even when nothing is asked, the result still names the file that was looked for, inside
        // the configured folder.
        EXPECT_EQ(r->arquivo, pasta / c.arquivo);
    }
}

// The extension is replaced by ".zip" whatever its case, ".zip" is added when there is none, and a
// name already ending in ".zip" gets a second one. The folder always stays the backup's own.
TEST(EnvioBackupEmail, TheArchiveIsNamedAfterTheBackupsOwnPath) {
    EXPECT_EQ(arquivoCompactado("/Backups/Dia/fiscora_20260301.bkp"),
              "/Backups/Dia/fiscora_20260301.zip");
    EXPECT_EQ(arquivoCompactado("/b/copia.BKP"), "/b/copia.zip");
    EXPECT_EQ(arquivoCompactado("/b/copia"), "/b/copia.zip");
    EXPECT_EQ(arquivoCompactado("/b/copia.zip"), "/b/copia.zip.zip");
}

}  // namespace
}  // namespace fiscora
