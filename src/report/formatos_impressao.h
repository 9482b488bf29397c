#pragma once
// How the printouts write values: Brazilian number formats made from the
// exact decimal texts (never through floating point), the masks of CNPJ,
// CPF, CEP and access keys, dates as dd/mm/yyyy. Qt-free, so that the tests
// can check them without drawing.

#include <string>
#include <string_view>

#include "fiscal/documento_fiscal.h"

namespace fiscora::relatorio {

// "1234.5" with at least 2 and at most 4 decimals gives "1.234,50". Digits
// beyond `casasMinimas` are shown when they are not zeros, up to
// `casasMaximas`; what lies beyond that is rounded half up. A text that is not
// a decimal is returned unchanged, so nothing read from a file disappears.
std::string decimalBr(std::string_view decimal, int casasMinimas, int casasMaximas);

// "3518..." in groups of four characters separated by one space.
std::string chaveEmGrupos(std::string_view chave);

// 14 characters: 00.000.000/0000-00 (letters kept, alphanumeric CNPJ);
// 11 digits: 000.000.000-00; anything else unchanged.
std::string cnpjCpfFormatado(std::string_view documento);

// 8 digits: 00000-000.
std::string cepFormatado(std::string_view cep);

// The document number with nine digits in groups: "000.001.234".
std::string numeroDocumento(std::string_view numero);

// The series with three digits: "001".
std::string serieDocumento(std::string_view serie);

// dd/mm/yyyy and hh:mm:ss of a date as written; empty when it was not read.
std::string dataBr(const DataHoraDocumento& data);
std::string horaBr(const DataHoraDocumento& data);
// "2024-03-15" (or a date-time) as "15/03/2024"; unchanged when not a date.
std::string dataBr(std::string_view texto);
// "2024-03-15T10:20:30-03:00" as "15/03/2024 10:20:30".
std::string dataHoraBr(std::string_view texto);

}  // namespace fiscora::relatorio
