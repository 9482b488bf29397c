#pragma once
// The hand-off with the ERP: it writes manifestation requests into the queue
// table SNFETNMQLV of the shared database (CD_CSTAT 999 while pending); each
// run sends every pending request once, writes SEFAZ's status and text back,
// and deletes the requests whose event was registered (135, 136, 573).
// Requests answered otherwise stay for the ERP to read. A request that
// cannot become an event at all (an unknown code, a malformed key or CNPJ,
// a missing justification) is answered here, without asking SEFAZ, with
// kRecusaLocal and the reason: left pending, it would be tried and fail at
// every run.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/fila_erp.h"
#include "manifesto/manifestacao_destinatario.h"

namespace fiscora {

// CD_CSTAT of a request refused before sending. SEFAZ's statuses have three
// digits, so the ERP tells this one apart; DS_MOTIVO says why, as it holds
// xMotivo for SEFAZ's refusals.
inline constexpr int kRecusaLocal = 1000;

// Who watches a run of the queue (the desktop's integration window).
class AcompanhamentoIntegracao {
public:
    virtual ~AcompanhamentoIntegracao() = default;
    // The pending requests, in the order they will be sent.
    virtual void iniciaFila(const std::vector<PedidoIntegracao>& pedidos) = 0;
    // The request at `indice` was answered (`cStat`, SEFAZ's text) or could
    // not be (no cStat, the error's text).
    virtual void concluiPedido(std::size_t indice, std::optional<int> cStat,
                               std::string_view motivo) = 0;
    virtual void encerraFila() = 0;
};

struct ResultadoIntegracao {
    int pendentes = 0;    // requests found pending
    int respondidos = 0;  // outcome written back (local refusals included)
    int recusados = 0;    // of those, refused here before sending
    int falhas = 0;       // could not be sent or written (logged); stay pending
    int removidos = 0;    // registered requests deleted
};

// Nothing when the queue table does not exist. The stop flag of the
// context is read before each request; the rest stay pending.
ResultadoIntegracao processaFilaIntegracao(ContextoManifestacao& contexto,
                                           AcompanhamentoIntegracao* acompanhamento = nullptr);

}  // namespace fiscora
