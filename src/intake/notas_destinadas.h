#pragma once
// The manifest table snfetnm (one row per note and own company that SEFAZ's
// distribution listed, or that a manifestation was sent for) and its event
// history snfetnme: the rows written from what the distribution service
// tells, the manifest state that events change, and the outcome of each
// manifestation sent. CNPJs and keys are text and every value is bound.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/conexao.h"
#include "fiscal/documento_distribuido.h"

namespace fiscora {

// The manifest codes of ST_MANIFESTO (and the operation numbers of the
// manifestation commands). Code 5 (a cancelled note) is never stored.
enum CodigoManifesto : int {
    kSemManifestacao = 0,
    kConfirmacao = 1,
    kDesconhecimento = 2,
    kNaoRealizada = 3,
    kCiencia = 4,
    kCancelada = 5,
};

// The manifest code an event type stands for (110111 gives 5); 0 for the
// other types.
int codigoDoTipoEvento(std::string_view tpEvento);
// The event type of a manifest code 1 to 4; empty otherwise.
std::string_view tipoEventoDoCodigo(int codigo);
// "Sem manifestação", ..., "Ciência da emissão"; empty for other codes.
std::string_view textoManifesto(int codigo);

enum class GravacaoDestinada {
    Criada,      // a new row
    Completada,  // a row created without the note's data got it
    JaGravada,   // the row already had its data: nothing written
    SemNSU,      // the document's NSU is 0: nothing written
};

struct ResultadoGravacaoDestinada {
    GravacaoDestinada gravacao = GravacaoDestinada::JaGravada;
    std::int64_t idNota = 0;  // 0 when no row holds the note
};

// The row of (key, company): created once, completed when it had no note
// number, otherwise left alone. `baixada`: the note's full document is in
// the download folder (FG_DOWNLOAD 'S' on the row written). One unit of
// work; throws ErroBanco.
ResultadoGravacaoDestinada gravaNotaDestinada(Conexao& conexao, std::string_view cnpjDestinatario,
                                              const NotaDistribuida& nota, std::string_view nsu,
                                              std::chrono::year_month_day hoje,
                                              bool baixada = false);

// ID_NOTA of the row of this key and company; nullopt without one.
std::optional<std::int64_t> idManifesto(Conexao& conexao, std::string_view chave,
                                        std::string_view cnpjDestinatario);
// ID_NOTA of a row of this key, whatever the company; nullopt without one.
std::optional<std::int64_t> idManifestoDaChave(Conexao& conexao, std::string_view chave);

// The manifest-flag update: code 1 to 4 sets its flag to 'S' and
// ST_MANIFESTO to the code; code 5, or a status of 101, 650 or 651 (the
// note is cancelled or denied), sets ST_NFE 3 and ST_MANIFESTO 0 instead,
// and marks the incoming note of the key cancelled (ST_NFE 101).
// One unit of work; throws ErroBanco.
void atualizaManifesto(Conexao& conexao, std::int64_t idNota, std::string_view status, int codigo);

// One result of a manifestation sent, appended to the history of the row
// (ID_EVENTO one above the row's highest). One unit of work; throws ErroBanco.
struct EventoManifestoGravado {
    int codigo = 0;
    std::string cStat;
    std::string xMotivo;
    std::string nProt;
    std::optional<DataHora> dhRegEvento;  // SEFAZ's registration, local time as written
    DataHora dtEvento;                    // when this program sent it
};
void gravaHistoricoManifesto(Conexao& conexao, std::int64_t idNota,
                             const EventoManifestoGravado& evento);

// A manifest row for an incoming note that has none (a manifestation sent
// from the incoming-notes grid or asked for by the ERP): the note's data,
// `cnpjAutor` as the recipient, downloaded. Returns its ID_NOTA, or nullopt
// when the key is not among the incoming notes. One unit of work; throws
// ErroBanco.
std::optional<std::int64_t> criaManifestoDaNotaEntrada(Conexao& conexao, std::string_view chave,
                                                       std::string_view cnpjAutor,
                                                       std::chrono::year_month_day hoje);

}  // namespace fiscora
