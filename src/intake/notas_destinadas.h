#pragma once
// What the distribution service and SEFAZ's answers mean for the manifest
// rows (stored by db/notas_destinadas_banco, whose codes and rows this
// header passes on): the event type of each manifest code, the row written
// from a distribution summary, the manifest state that a registered event or
// a cancellation leaves.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/conexao.h"
#include "db/notas_destinadas_banco.h"
#include "fiscal/documento_distribuido.h"

namespace fiscora {

// The manifest code an event type stands for (110111 gives 5); 0 for the
// other types.
int codigoDoTipoEvento(std::string_view tpEvento);
// The event type of a manifest code 1 to 4; empty otherwise.
std::string_view tipoEventoDoCodigo(int codigo);
// "Sem manifestação", ..., "Ciência da emissão"; empty for other codes.
std::string_view textoManifesto(int codigo);

// The row of (key, company): created once, completed when it had no note
// number, otherwise left alone. `baixada`: the note's full document is in
// the download folder (FG_DOWNLOAD 'S' on the row written). One unit of
// work; throws ErroBanco.
ResultadoGravacaoDestinada gravaNotaDestinada(Conexao& conexao, std::string_view cnpjDestinatario,
                                              const NotaDistribuida& nota, std::string_view nsu,
                                              std::chrono::year_month_day hoje,
                                              bool baixada = false);

// The manifest-flag update: code 1 to 4 sets its flag to 'S' and
// ST_MANIFESTO to the code; code 5, or a status of 101, 650 or 651 (the
// note is cancelled or denied), sets ST_NFE 3 and ST_MANIFESTO 0 instead,
// and marks the incoming note of the key cancelled (ST_NFE 101).
// One unit of work; throws ErroBanco.
void atualizaManifesto(Conexao& conexao, std::int64_t idNota, std::string_view status, int codigo);

}  // namespace fiscora
