#pragma once
// The figures of the system page ("Informações") and the two manifestation
// reminders of the message bar, both refreshed by the main window after
// every run that may have filed documents.

#include <chrono>
#include <cstdint>
#include <string>

#include "core/catalogo_mensagens.h"
#include "db/conexao.h"

namespace fiscora {

struct ContagensInformacoes {
    std::int64_t entradas = 0;       // entry notes
    std::int64_t saidas = 0;         // exit notes
    std::int64_t conhecimentos = 0;  // CT-e
    // Authorised entry notes issued in the last 180 days, by manifestation
    // state: awareness sent and confirmation pending (4), and none sent (0).
    std::int64_t qtConf = 0;
    std::int64_t qtManif = 0;

    std::int64_t notasFiscais() const { return entradas + saidas; }
    std::int64_t total() const { return entradas + saidas + conhecimentos; }

    bool operator==(const ContagensInformacoes&) const = default;
};

// How far back the reminders look.
inline constexpr int kDiasLembreteManifestacao = 180;

// The reminder query; :dt_emissao is the first day counted.
std::string sqlLembretesManifestacao();

// Reads every figure; `hoje` fixes the reminders' 180-day window. Throws
// ErroBanco on failure.
ContagensInformacoes contaInformacoes(Conexao& conexao, std::chrono::year_month_day hoje);
// The two halves: the reminders alone (cheap: they read the authorised notes
// of the window that wait for a manifestation, through an index), and the
// documents of each store (a count of every row of three tables: worth it
// only while someone looks at them).
ContagensInformacoes contaLembretes(Conexao& conexao, std::chrono::year_month_day hoje);
void contaDocumentos(Conexao& conexao, ContagensInformacoes& contagens);

// Puts the reminders with their counts on the bar, and takes down the one
// whose count is zero. With `showMsgManif` off neither is shown.
void atualizaLembretes(CatalogoMensagens& catalogo, const ContagensInformacoes& contagens,
                       bool showMsgManif);

}  // namespace fiscora
