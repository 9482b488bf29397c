#pragma once
// How the grids write the values they show: money as "R$ 1.234,56", dates
// "dd/mm/yyyy", times "hh:mm:ss", CNPJ/CPF cells empty below 9 characters.

#include <optional>
#include <string>
#include <string_view>

#include "db/valor.h"

namespace fiscora {

// An exact decimal ("1234.5670", "-3", "") in the grids' money format,
// rounded half away from zero to cents; an empty or malformed text is
// nothing at all.
std::optional<std::string> formataMoeda(std::string_view decimal);

std::string formataDataGrade(const DataHora& data);
std::string formataHoraGrade(const DataHora& hora);

// A document number too short to be a CNPJ or CPF (the importers write
// placeholders such as "0") is not shown.
std::string cnpjVisivel(std::string_view texto);

// The note number inside an access key (characters 26 to 34), or nothing
// when the key is too short to hold one.
std::string numeroNotaDaChave(std::string_view chave);

// Any value as plain text: integers and decimals as written, dates as
// dates, text and text blobs as they are, NULL as nothing.
std::string textoSimples(const Valor& valor);

// "dd/mm/yyyy" typed into a filter, when complete and a real day.
std::optional<DataHora> leDataDigitada(std::string_view texto);

// Money typed the Brazilian way ("1.234,5", "1234,56", "-10") as an exact
// decimal text, when it is one.
std::optional<std::string> leMoedaDigitada(std::string_view texto);

}  // namespace fiscora
