#include "gerador_documentos.h"

namespace fiscora::gerador {

GeradorDocumentos::GeradorDocumentos(std::uint64_t semente) : aleatorio_(semente) {
    // Numbers start somewhere drawn, so that runs with other seeds and the same
    // issuer rarely hit the same issuer, number and series.
    numero_ = static_cast<std::uint32_t>(aleatorio_.entre(1, 900'000'000));
}

std::uint32_t GeradorDocumentos::proximoNumero(std::uint32_t escolhido) {
    if (escolhido != 0) return escolhido;
    const std::uint32_t numero = numero_;
    numero_ = numero_ >= 999'999'999 ? 1 : numero_ + 1;
    return numero;
}

std::chrono::year_month_day GeradorDocumentos::dataEmissao(
    const std::optional<std::chrono::year_month_day>& escolhida) {
    if (escolhida) return *escolhida;
    using namespace std::chrono;
    const sys_days inicio = year{2024} / January / 1;
    return year_month_day{inicio + days{aleatorio_.entre(0, 730)}};
}

}  // namespace fiscora::gerador
