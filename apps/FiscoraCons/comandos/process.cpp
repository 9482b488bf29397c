#include <ostream>

#include "comando.h"
#include "core/journal_console.h"
#include "intake/pasta_processamento.h"
#include "intake_cons.h"
#include "parada.h"
#include "manifesto/verifica_cancelamentos.h"

namespace fiscora::cons {

int comandoProcess(Contexto& ctx, const std::vector<std::string>& args) {
    IntakeCons intake(ctx);
    JournalConsole journal(ctx.out, saidaEhTerminal());
    Contagem contagem;
    std::atomic<bool>& parar = paradaPorSinal();
    EventosPasta eventos;
    eventos.verificaCancelamentos = [&intake] {
        verificaCancelamentos(intake.ambiente(), intake.dm().consultaSefaz());
    };
    // Counted when final: a file may be offered again later in the run.
    eventos.aoConcluirArquivo = [&contagem](const std::filesystem::path&,
                                            const SituacaoArquivo& situacao) {
        contagem.registra(situacao);
    };
    ProcessamentoPasta run(intake.ambiente(), journal, intake.oferta(), parar, eventos);

    bool completo = true;
    if (args.empty()) {
        completo = run.processaTodas(false);
    } else {
        journal.limpa();
        for (const auto& pasta : args) {
            completo = run.processaPasta(std::filesystem::absolute(pasta).string(), false, false);
            if (!completo) break;
        }
    }
    ctx.out << contagem.resumo() << '\n';
    if (!completo) ctx.err << "FiscoraCons process: interrompido antes do fim.\n";
    return completo && contagem.falhas == 0 ? kSucesso : kFalha;
}

}  // namespace fiscora::cons
