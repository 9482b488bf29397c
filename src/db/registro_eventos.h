#pragma once
// The event log (snfetl): one row per noteworthy event of the batch and
// unattended work, written by importers and SEFAZ processes, listed and
// deleted by period on the "Registros" page and purged when the program
// closes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/configuracao.h"
#include "core/prompt.h"
#include "db/conexao.h"
#include "db/tipo_banco.h"
#include "db/valor.h"

namespace fiscora {

// The arguments of one log row, in the order callers have always passed them.
struct EntradaLog {
    std::string tipoLog;  // TP_LOG: "A" folder, "M" mail, "P" SEFAZ process, "E" user deletion
    std::string tipoDocumento;    // only its first character is kept: "Entrada" -> "E"
    std::string mensagem;         // line breaks are dropped, so each event reads on one line
    std::string chave;            // access key; may be empty
    std::string entidade;         // party name
    std::int64_t numeroNota = 0;  // 0 when no note is concerned
    std::string serie;
    std::optional<DataHora> emissao;  // NULL when unknown
    std::string arquivo;
};

// The engine's INSERT; every value is a ":name" parameter. Firebird and
// Oracle draw the key from gn_snfetl_id_log, SQL Server's identity fills it.
std::string sqlGravaLog(TipoBanco tipo);

// Writes one row dated today (at 00:00) and timed now (whole seconds), then
// commits whatever transaction the connection holds: the row must survive
// the caller's later failures, so callers must not log in the middle of work
// that has to stay uncommitted. Returns whether the row was written and then
// sets `isGerouLog`; on failure rolls back, shows "Erro log : " + the error in
// a box titled "Erro LOG", leaves `isGerouLog` alone and returns false.
// Never throws: a failed log write must not stop the work being logged.
bool gravaLog(Conexao& conexao, Prompt& prompt, const EntradaLog& entrada, bool& isGerouLog);
// The same at a given local moment.
bool gravaLog(Conexao& conexao, Prompt& prompt, const EntradaLog& entrada, bool& isGerouLog,
              const DataHora& agora);

// The log query of the "Registros" page for a period (bounds included;
// parameters :dt_inicial and :dt_final).
std::string sqlListaLog(TipoBanco tipo);
Resultado listaLog(Conexao& conexao, const DataHora& inicio, const DataHora& fim);

// Deletes the rows of a period, whatever their type. Returns the number of
// rows removed, or nothing when the deletion failed and was rolled back.
std::optional<long long> excluiLog(Conexao& conexao, const DataHora& inicio, const DataHora& fim);

// The purge at close: when `DelLogs` is on, deletes the rows dated up to
// `DiasDelLog` days before `hoje`, except the user deletions (type "E"),
// which are kept for good. Returns the number of rows removed (0 when the
// purge is off), or nothing when it failed and was rolled back.
std::optional<long long> purgaLog(Conexao& conexao, const Configuracao& config,
                                  std::chrono::year_month_day hoje);

}  // namespace fiscora
