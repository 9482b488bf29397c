#include "output/selecao_periodo.h"

#include "db/documentos_guardados.h"

namespace fiscora {

std::vector<std::int64_t> documentosDoPeriodo(Conexao& conexao, Acervo acervo,
                                              std::chrono::year_month_day de,
                                              std::chrono::year_month_day ate) {
    // The day after the last one: an issue time on that day still counts.
    const std::chrono::year_month_day seguinte{std::chrono::sys_days(ate) + std::chrono::days(1)};
    return documentosEmitidosEntre(conexao, acervo, dataHoraDoDia(de), dataHoraDoDia(seguinte));
}

}  // namespace fiscora
