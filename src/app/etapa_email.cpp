/*
 * Runs the mail step over every configured mailbox through one RecebimentoEmail, and turns its
 * summary into failure lines for the cycle.
 */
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

std::vector<std::string> falhasEtapaEmail(const ResumoEmail& resumo) {
    std::vector<std::string> falhas;
    // Both lines can appear: an interrupted step that had 2 failures gives the interruption line
    // and "Recebimento de e-mails: 2 falha(s).".
    if (resumo.interrompido) falhas.emplace_back("Recebimento de e-mails interrompido.");
    if (resumo.falhas > 0) {
        falhas.push_back("Recebimento de e-mails: " + std::to_string(resumo.falhas) + " falha(s).");
    }
    return falhas;
}

}  // namespace fiscora
