#include "app/etapa_email.h"

namespace fiscora {

ResumoEmail etapaEmail(AmbienteIntake& ambiente, ConsultaSefaz* sefaz, Journal& journal,
                       std::atomic<bool>& parar, EventosEmail eventos) {
    if (ambiente.config.Entradas.empty()) return {};
    RecebimentoEmail recebimento(ambiente, journal, ofertaEmail(ambiente, sefaz), parar,
                                 std::move(eventos));
    recebimento.recebeEmails(kTodasContas);
    return recebimento.resumo();
}

}  // namespace fiscora
