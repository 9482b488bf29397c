#pragma once
// What the unattended run does after a company's distribution query: the
// follow-up steps on the rows the query just wrote (verification of
// registered events, automatic awareness and confirmation as the settings
// ask, confirmation of the received notes), and, after the download folder
// was filed, the awareness pass over the company's recent rows still without
// awareness. Failures to reach SEFAZ are thrown to the cycle.

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "manifesto/manifestacao_destinatario.h"

namespace fiscora {

// The follow-up steps on `linhas` (the rows the query wrote).
void seguimentoDistribuicao(ContextoManifestacao& contexto,
                            const std::vector<std::int64_t>& linhas);

// Confirmation of the received notes, every company's: rows with no
// manifestation or only awareness whose incoming note is unconfirmed too, has
// its goods-received date and was issued at most 30 days before `hoje`.
// Returns how many rows were sent.
int confirmaRecebidas(ContextoManifestacao& contexto, std::chrono::year_month_day hoje);

// With ManifestoCiencia: awareness for the company's rows recorded since
// yesterday whose awareness flag is not 'S'. Returns how many were sent.
int passeCiencia(ContextoManifestacao& contexto, std::string_view cnpj,
                 std::chrono::year_month_day hoje);

}  // namespace fiscora
