#pragma once
// Whether an NF-e is the company's entry, exit or both, and the small checks
// and formats the NF-e import needs around it.

#include <string>
#include <string_view>

#include "core/configuracao.h"

namespace fiscora {

// "E" when the company received the note, "S" when it issued it, "ES" when
// it did both, empty when the note is none of its business. With
// Opcoes.ClassiNfe 1 the company list decides alone; otherwise an own-issued
// note is an entry when its tpNF is "0". CNPJs are compared exactly as text.
std::string classificaNota(const Configuracao& config, std::string_view cnpjEmitente,
                           std::string_view cnpjDestinatario, std::string_view tpNF);

// One of the 27 federation units, "FN" or "EX" (any case).
bool ufValida(std::string_view uf);

// The layout version with two decimals, as DS_VERSAO keeps it: 4 gives "4.00",
// 3.1 gives "3.10".
std::string formataVersao(double versao);
// The same for the versao attribute's text; a text that is not a number is
// returned as it stands.
std::string formataVersao(std::string_view versao);

}  // namespace fiscora
