#pragma once
// The manifest rows (snfetnm: one per note and own company that SEFAZ's
// distribution listed, or that a manifestation was sent for) and their event
// history (snfetnme), as stored: the row written from a distribution
// summary, the manifest state and flags, the history of manifestations sent,
// the row made from an incoming note. CNPJs and keys are text; every value
// is bound. What SEFAZ's answers mean for these rows is decided by the
// callers (src/intake, src/manifesto).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/conexao.h"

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

// The columns a distribution summary fills on its row.
struct LinhaNotaDestinada {
    std::int64_t nsu = 0;  // 0: the summary is not written
    std::int64_t numero = 0;
    std::string serie;
    std::optional<DataHora> emissao;  // NULL when none
    std::chrono::year_month_day processamento{};
    std::string valorTotal;  // decimal text; NULL when empty
    std::string cnpjEmitente;
    std::string cnpjDestinatario;
    std::string nomeEmitente;  // cut to the column's 100
    std::string ieEmitente;    // cut to the column's 20
    std::string chave;
    bool baixada = false;       // FG_DOWNLOAD 'S'
    std::string tipoOperacao;   // TP_OPERACAO: "E" or "S"
    std::int64_t situacao = 0;  // ST_NFE
};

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
// number (its manifest state and flags kept, FG_DOWNLOAD set only when
// `baixada`), otherwise left alone. One unit of work; throws ErroBanco.
ResultadoGravacaoDestinada gravaLinhaDestinada(Conexao& conexao, const LinhaNotaDestinada& linha);

// ID_NOTA of the row of this key and company; nullopt without one.
std::optional<std::int64_t> idManifesto(Conexao& conexao, std::string_view chave,
                                        std::string_view cnpjDestinatario);
// ID_NOTA of a row of this key, whatever the company; nullopt without one.
std::optional<std::int64_t> idManifestoDaChave(Conexao& conexao, std::string_view chave);

// A key and its recipient.
struct ChaveDestinatario {
    std::string chave;
    std::string cnpjDestinatario;
};
// Key and recipient of the manifest row `idNota`, nullopt without it.
// Throws ErroBanco.
std::optional<ChaveDestinatario> chaveDoManifesto(Conexao& conexao, std::int64_t idNota);
// Of the row when it is not cancelled and has neither awareness nor
// confirmation flag stored ('N' included: the distribution wrote it), which
// are the rows whose events SEFAZ is asked about; nullopt otherwise.
std::optional<ChaveDestinatario> chaveSemEventosConhecidos(Conexao& conexao, std::int64_t idNota);

// Whether the row shows a confirmation or an awareness: its stored flag
// 'S', or such an event registered (135, 136) in its history, as the grid
// shows them. Nullopt without the row. Throws ErroBanco.
struct ManifestacoesFeitas {
    bool confirmada = false;
    bool ciente = false;
};
std::optional<ManifestacoesFeitas> manifestacoesFeitas(Conexao& conexao, std::int64_t idNota);

// A manifestation registered: its flag (codes 1 to 4) set to 'S' and
// ST_MANIFESTO to `codigo`. One unit of work; throws ErroBanco.
void gravaManifestacao(Conexao& conexao, std::int64_t idNota, int codigo);
// The note is cancelled or denied: ST_NFE 3 and ST_MANIFESTO 0 on the row,
// and the incoming note of the same key marked cancelled (ST_NFE 101), so
// that the grid of incoming notes never shows valid what SEFAZ cancelled.
// One unit of work; throws ErroBanco.
void gravaManifestoCancelado(Conexao& conexao, std::int64_t idNota);

// The mark the importers leave on the manifest rows of a note they learn is
// cancelled (a cancellation event filed, or a consultation that answered 101
// or 151): ST_NFE 3 on every row of the key, so that the manifest grid shows
// it cancelled without asking SEFAZ again. Throws ErroBanco.
void marcaNotaDestinadaCancelada(Conexao& conexao, const std::string& chave);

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

// Sets FG_DOWNLOAD and/or FG_PROC to 'S' on the rows of this key in one
// statement (inside the caller's transaction, or committed on its own).
// Asking for neither flag does nothing. Throws ErroBanco.
void marcaManifestoBaixadoProcessado(Conexao& conexao, std::string_view chave, bool download,
                                     bool processado);

// ST_MANIFESTO of the row of this recipient and key; 0 without one.
int situacaoManifesto(Conexao& conexao, std::string_view cnpjDestinatario, std::string_view chave);

// ST_NFE of the rows of this key becomes `situacao`. Throws ErroBanco.
void gravaSituacaoNotaManifesto(Conexao& conexao, std::string_view chave, std::int64_t situacao);

// The rows the follow-up confirms: neither manifested nor past awareness
// (0 or 4), whose incoming note is in the same state, has its goods
// received and was emitted on or after `emitidasDesde`. By row id.
std::vector<std::int64_t> manifestosRecebidosAConfirmar(Conexao& conexao,
                                                        std::chrono::year_month_day emitidasDesde);

// The rows of the company written on or after `desde` whose awareness flag
// is 'N' or NULL, by row id.
struct LinhaManifesto {
    std::int64_t idNota = 0;
    ChaveDestinatario chave;
};
std::vector<LinhaManifesto> manifestosSemCiencia(Conexao& conexao,
                                                 std::string_view cnpjDestinatario,
                                                 std::chrono::year_month_day desde);

}  // namespace fiscora
