#pragma once
// Money, quantities and rates are whole numbers of their smallest unit
// (cents, thousandths, hundredths of a percent), so that totals are exact sums.

#include <cstdint>
#include <string>

namespace fiscora::gerador {

// `valor` with `casas` implied decimals as text: decimal(1234, 2) == "12.34".
std::string decimal(std::int64_t valor, int casas);

// valor * fator / divisor, rounded half away from zero.
std::int64_t proporcao(std::int64_t valor, std::int64_t fator, std::int64_t divisor);

// `aliquota` in hundredths of a percent (1800 is 18%) applied to `base`.
inline std::int64_t aplicaAliquota(std::int64_t base, std::int64_t aliquota) {
    return proporcao(base, aliquota, 10000);
}

}  // namespace fiscora::gerador
