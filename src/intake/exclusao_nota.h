#pragma once
// Removing filed notes: the importer's replacement of a note SEFAZ reported
// as not authorised, and the user's deletion of a row from the note grids
// (which takes the file and the items along and leaves a trace in the event
// log). Also the grids' "Dias p/ conf. operação" column.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/prompt.h"
#include "db/acervo.h"
#include "db/conexao.h"
#include "db/documentos_guardados.h"
#include "db/notas_fiscais.h"  // notaTomadaPeloErp, asked before a deletion
#include "db/valor.h"

namespace fiscora {

// Deletes the note's file, items and header, in a transaction of its own;
// a failure is rolled back and ignored. Id 0 matches nothing.
void excluiNota(Conexao& conexao, Acervo lado, std::int64_t idNota);

// What the deletion's log row tells about the deleted document.
using NotaExcluida = ResumoDocumento;

// Before the header row goes: deletes its file row and its items (a CT-e's
// linked-note rows) in the connection's current work, and returns what the
// log row will need. Database errors propagate, so the grid keeps the row.
NotaExcluida antesDeExcluirNota(Conexao& conexao, Acervo acervo, std::int64_t id);

// The user's deletion of one row of a document grid: its file row, its
// items and its header in one unit of work. Returns what the log row will
// need. A failure is rolled back and thrown, so the grid keeps the row.
NotaExcluida excluiDocumento(Conexao& conexao, Acervo acervo, std::int64_t id);

// After the header row went: the "E" log row of the user's deletion.
void depoisDeExcluirNota(Conexao& conexao, Prompt& prompt, bool& isGerouLog, Acervo acervo,
                         const NotaExcluida& nota);

// NR_DIASCONF: days left to confirm the operation of a note the company
// received, counted from the awareness (ST_MANIFESTO2 4) or from the issue
// (no manifestation yet, 0), out of 180. Never negative; 0 for a cancelled
// note (ST_NFE 101 or 151); empty for the other manifest states or without
// the date to count from.
std::optional<int> diasParaConfirmar(int stManifesto2, const std::optional<DataHora>& dtCiencia,
                                     const std::optional<DataHora>& dtEmissao, int stNfe,
                                     std::chrono::year_month_day hoje);

}  // namespace fiscora
