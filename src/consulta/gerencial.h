#pragma once
// The management tab's statements, held once as data: the volume per day,
// the taxes per day and the taxes per note, of the entries or the exits of
// an issue period, each adapted to the engine; and the caption rule of the
// tax table's columns. Every statement takes :dtInicial and :dtFinal.

#include <string>
#include <string_view>

#include "db/conexao.h"
#include "db/tipo_banco.h"
#include "db/valor.h"

namespace fiscora {

enum class ConsultaGerencial { Volume, Impostos, TabelaImpostos };

// The key of the statement list: "grafVolE", "grafImpS", "tabeImpE", ...
std::string chaveGerencial(ConsultaGerencial consulta, bool entradas);
// The statement of a key for an engine; throws std::out_of_range for a key
// that is not one of the six.
const std::string& sqlGerencial(TipoBanco tipo, std::string_view chave);

Resultado consultaGerencial(Conexao& conexao, ConsultaGerencial consulta, bool entradas,
                            const DataHora& inicio, const DataHora& fim);

// The table's caption of a result column: "#total_nota" gives "Total Nota".
// A name that begins with "@" is shown without it and otherwise as it is.
std::string legendaGerencial(std::string_view coluna);
// Whether the column is summed in the table's footer (its name begins with "#").
bool somaGerencial(std::string_view coluna);

}  // namespace fiscora
