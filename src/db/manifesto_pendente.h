#pragma once
// The manifest rows whose full note never came: listed by the distribution
// service for the company in the last days, not downloaded, not cancelled,
// and already manifested (awareness or a conclusive event), which is when
// SEFAZ hands out the full document. The distribution asks for these one by
// one, by key, instead of asking the whole sequence again.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "db/conexao.h"

namespace fiscora {

// Their keys, in NSU order, at most `limite`. Throws ErroBanco.
std::vector<std::string> notasSemDocumentoCompleto(Conexao& conexao,
                                                   std::string_view cnpjDestinatario,
                                                   std::chrono::year_month_day desde,
                                                   std::size_t limite);

}  // namespace fiscora
