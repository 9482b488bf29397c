#include "gerador_documentos.h"

namespace fiscora::gerador {

GeradorDocumentos::GeradorDocumentos(std::uint64_t semente)
    : semente_(semente), aleatorio_(semente) {
    // Numbers start somewhere drawn, so that runs with other seeds and the same
    // issuer rarely hit the same issuer, number and series.
    numero_ = static_cast<std::uint32_t>(aleatorio_.entre(1, 900'000'000));
}

void GeradorDocumentos::defineParticipantes(std::size_t quantas, bool alfanumerico) {
    participantes_.clear();
    participantes_.reserve(quantas);
    // A sequence of its own: the same seed gives the same pool whenever it is made.
    Aleatorio cadastro(semente_ ^ 0x5041525445ULL);
    for (std::size_t i = 0; i < quantas; ++i) {
        participantes_.push_back(sorteiaEmpresa(cadastro, "", alfanumerico));
    }
}

Parte GeradorDocumentos::empresa(std::string cnpj, bool alfanumerico, std::string_view ramo,
                                 std::string_view exceto) {
    if (!cnpj.empty() || participantes_.empty()) {
        return sorteiaEmpresa(aleatorio_, std::move(cnpj), alfanumerico, ramo);
    }
    const auto n = static_cast<std::int64_t>(participantes_.size());
    const Parte* parte = &participantes_[static_cast<std::size_t>(aleatorio_.entre(0, n - 1))];
    while (n > 1 && parte->cnpj == exceto) {
        parte = &participantes_[static_cast<std::size_t>(aleatorio_.entre(0, n - 1))];
    }
    return *parte;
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
